import type { Text } from '@codemirror/state';

/** What the find panel's count looks for. */
export interface CountQuery {
  search: string;
  caseSensitive: boolean;
  wholeWord: boolean;
  regexp: boolean;
}

const regExpSyntax = /[.*+?^${}()|[\]\\]/g;

/**
 * The pattern the count matches: the find text itself in regular-expression
 * mode (whole word then plays no part), else the text taken literally and, for
 * whole words, between word boundaries. Null when there is nothing to count:
 * no find text, or a pattern that does not compile.
 *
 * This differs from the editor's own search on purpose: "^" and "$" stand for
 * the ends of the whole text, word boundaries are the basic Latin ones, and
 * "\n" in a plain find text is a backslash and an "n".
 */
export function countPattern(query: CountQuery): RegExp | null {
  if (!query.search) return null;
  let source = query.search;
  if (!query.regexp) {
    source = source.replace(regExpSyntax, '\\$&');
    if (query.wholeWord) source = `\\b${source}\\b`;
  }
  try {
    return new RegExp(source, query.caseSensitive ? 'g' : 'gi');
  } catch {
    return null;
  }
}

/** Matches counted so far, and where to go on from (null once the text is done). */
interface Progress {
  count: number;
  next: number | null;
}

/** How many matches pass between looks at the clock. */
const matchesPerCheck = 256;

/**
 * Counts the matches of a global `pattern` in `text` from `from` on, as a
 * global match of the whole text would find them (an empty match moves on by
 * one code unit), until the end or until `stop` says so.
 */
function countFrom(pattern: RegExp, text: string, from: number, stop: () => boolean): Progress {
  pattern.lastIndex = from;
  let count = 0;
  for (;;) {
    const match = pattern.exec(text);
    if (!match) return { count, next: null };
    count++;
    if (match[0] === '') pattern.lastIndex++;
    if (pattern.lastIndex > text.length) return { count, next: null };
    if (count % matchesPerCheck === 0 && stop()) return { count, next: pattern.lastIndex };
  }
}

/** The count of `query` in `text`, in one go. */
export function countMatches(text: string, query: CountQuery): number {
  const pattern = countPattern(query);
  return pattern ? countFrom(pattern, text, 0, () => false).count : 0;
}

/** "1 match", "N matches", or nothing while there is no find text. */
export function countLabel(search: string, count: number): string {
  if (!search) return '';
  return count === 1 ? '1 match' : `${count} matches`;
}

export interface MatchCounterOptions {
  /** From this many characters on, a text change is counted only once typing rests. */
  longText?: number;
  /** How long typing must rest before a long text is counted. */
  restMs?: number;
  /** Most time one slice of a long count may take before it lets other work run. */
  sliceMs?: number;
  /** Characters copied out of the document at a time. */
  chunk?: number;
  now?: () => number;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

/**
 * Keeps the find panel's count in step with the text and the query. A short
 * text is counted at once. A long one is counted in slices of a few
 * milliseconds, and after a change only once typing rests, so a keystroke
 * never waits for a count. Any change drops the count under way, so no
 * figure for an older text replaces one for a newer.
 */
export class MatchCounter {
  private readonly longText: number;
  private readonly restMs: number;
  private readonly sliceMs: number;
  private readonly chunk: number;
  private readonly now: () => number;
  private readonly setTimer: (run: () => void, ms: number) => unknown;
  private readonly clearTimer: (timer: unknown) => void;
  /** The next slice of the count under way, or the wait before it; a change drops it. */
  private timer: unknown = null;
  private doc: Text | null = null;
  private query: CountQuery | null = null;

  constructor(
    private readonly show: (count: number) => void,
    options: MatchCounterOptions = {},
  ) {
    this.longText = options.longText ?? 100_000;
    this.restMs = options.restMs ?? 150;
    this.sliceMs = options.sliceMs ?? 4;
    this.chunk = options.chunk ?? 64 * 1024;
    this.now = options.now ?? (() => performance.now());
    this.setTimer = options.setTimer ?? ((run, ms) => setTimeout(run, ms));
    this.clearTimer = options.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  }

  /** A new query or a new document (another editor): counted at once. */
  count(doc: Text | null, query: CountQuery): void {
    this.doc = doc;
    this.query = query;
    this.restart(0);
  }

  /** The text changed: counted at once while short, else once typing rests. */
  changed(doc: Text): void {
    this.doc = doc;
    this.restart(doc.length < this.longText ? 0 : this.restMs);
  }

  dispose(): void {
    this.cancel();
    this.doc = null;
  }

  private cancel(): void {
    if (this.timer !== null) this.clearTimer(this.timer);
    this.timer = null;
  }

  private restart(waitMs: number): void {
    this.cancel();
    const { doc, query } = this;
    const pattern = query && countPattern(query);
    if (!doc || !pattern) {
      this.show(0);
      return;
    }
    if (doc.length < this.longText) {
      this.show(countFrom(pattern, doc.toString(), 0, () => false).count);
      return;
    }
    const parts: string[] = [];
    let text = '';
    let gathered = 0;
    let count = 0;
    let next: number | null = 0;
    // Copying the text out is itself sliced: building a megabyte string
    // from the document's lines takes tens of milliseconds in WebKit.
    const slice = () => {
      this.timer = null;
      const deadline = this.now() + this.sliceMs;
      const stop = () => this.now() >= deadline;
      while (gathered < doc.length) {
        const end = Math.min(doc.length, gathered + this.chunk);
        parts.push(doc.sliceString(gathered, end));
        gathered = end;
        if (gathered < doc.length && stop()) {
          this.timer = this.setTimer(slice, 0);
          return;
        }
      }
      if (parts.length) {
        text = parts.join('');
        parts.length = 0;
      }
      const progress = countFrom(pattern, text, next ?? 0, stop);
      count += progress.count;
      next = progress.next;
      if (next !== null) this.timer = this.setTimer(slice, 0);
      else this.show(count);
    };
    this.timer = this.setTimer(slice, waitMs);
  }
}
