// Why the find panel keeps its own count: the editor's search finds the next
// match but never counts them, and counting the whole 1 MB benchmark document
// (e2e/bench/docs.mjs) takes about 30 ms in Node (copying the text out of the
// editor included), two frames, which no keystroke may wait for while the panel is
// open. A plain query's count follows an edit by recounting only the lines the
// edit touched (a fraction of a millisecond there); anything else is counted
// in slices of a few milliseconds once typing rests. What that costs typing is
// measured by e2e/bench/editorTools.mjs.

import type { ChangeSet, Text } from '@codemirror/state';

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

/**
 * Whether every match lies within one line: then a count is the sum of the
 * lines' counts, and an edit changes only the counts of the lines it touches.
 * So it is for a plain find text without line breaks (a word boundary at a
 * line's end is one at the text's end too); a regular expression may span
 * lines, and its "^" and "$" belong to the whole text.
 */
export function countsByLine(query: CountQuery): boolean {
  return !query.regexp && !/[\n\r]/.test(query.search);
}

export interface MatchCounterOptions {
  /** From this many characters on, a full count runs in slices, and after a change only once typing rests. */
  longText?: number;
  /** How long typing must rest before a long text is counted again in full. */
  restMs?: number;
  /** Most time one slice of a long count may take before it lets other work run. */
  sliceMs?: number;
  /** Characters read out of the document at a time. */
  chunk?: number;
  now?: () => number;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

/**
 * Keeps the find panel's count in step with the text and the query, without
 * making a keystroke wait for it. A count by lines follows each edit by
 * recounting only the lines the edit touched. Otherwise (a regular
 * expression) a short text is counted at once, and a long one in slices of a
 * few milliseconds once typing rests. Any change drops a count under way, so
 * no figure for an older text replaces one for a newer.
 */
export class MatchCounter {
  private readonly longText: number;
  private readonly restMs: number;
  private readonly sliceMs: number;
  private readonly chunk: number;
  private readonly now: () => number;
  private readonly setTimer: (run: () => void, ms: number) => unknown;
  private readonly clearTimer: (timer: unknown) => void;
  /** The next slice of the count under way, or the wait before it. */
  private timer: unknown = null;
  private doc: Text | null = null;
  private query: CountQuery | null = null;
  private pattern: RegExp | null = null;
  /** The count shown and the text it is the count of, once there is one. */
  private known: { doc: Text; count: number } | null = null;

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

  /** A new query or a new document (another editor): counted anew, starting at once. */
  count(doc: Text | null, query: CountQuery): void {
    this.doc = doc;
    this.query = query;
    this.pattern = countPattern(query);
    this.known = null;
    this.recount(0);
  }

  /** The text changed from `before` to `doc` by `changes`. */
  changed(before: Text, doc: Text, changes: ChangeSet): void {
    this.doc = doc;
    const { known, pattern, query } = this;
    if (pattern && query && countsByLine(query) && known?.doc === before && !touchesManyPlaces(changes)) {
      this.cancel();
      this.settle(doc, known.count + lineCountChange(pattern, before, doc, changes));
      return;
    }
    this.known = null;
    this.recount(doc.length < this.longText ? 0 : this.restMs);
  }

  dispose(): void {
    this.cancel();
    this.doc = null;
    this.known = null;
  }

  private cancel(): void {
    if (this.timer !== null) this.clearTimer(this.timer);
    this.timer = null;
  }

  private settle(doc: Text, count: number): void {
    this.known = { doc, count };
    this.show(count);
  }

  private recount(waitMs: number): void {
    this.cancel();
    const { doc, pattern, query } = this;
    if (!doc || !pattern || !query) {
      this.show(0);
      return;
    }
    if (doc.length < this.longText) {
      this.settle(doc, countFrom(pattern, doc.toString(), 0, () => false).count);
      return;
    }
    const next = countsByLine(query) ? this.byLines(doc, pattern) : this.wholeText(doc, pattern);
    const slice = () => {
      this.timer = null;
      const deadline = this.now() + this.sliceMs;
      const count = next(() => this.now() >= deadline);
      if (count === null) this.timer = this.setTimer(slice, 0);
      else this.settle(doc, count);
    };
    this.timer = this.setTimer(slice, waitMs);
  }

  /** A count by lines, a chunk of whole lines at a time, so no copy of the whole text is made. */
  private byLines(doc: Text, pattern: RegExp): (stop: () => boolean) => number | null {
    let pos = 0;
    let count = 0;
    return (stop) => {
      while (pos <= doc.length) {
        const end = doc.lineAt(Math.min(doc.length, pos + this.chunk)).to;
        count += countFrom(pattern, doc.sliceString(pos, end), 0, () => false).count;
        pos = end + 1;
        if (pos <= doc.length && stop()) return null;
      }
      return count;
    };
  }

  /**
   * A count over the whole text. Copying the text out is itself sliced:
   * building a megabyte string from the document's lines takes tens of
   * milliseconds in WebKit.
   */
  private wholeText(doc: Text, pattern: RegExp): (stop: () => boolean) => number | null {
    const parts: string[] = [];
    let gathered = 0;
    let text: string | null = null;
    let from: number | null = 0;
    let count = 0;
    return (stop) => {
      while (text === null) {
        const end = Math.min(doc.length, gathered + this.chunk);
        parts.push(doc.sliceString(gathered, end));
        gathered = end;
        if (gathered >= doc.length) text = parts.join('');
        else if (stop()) return null;
      }
      const progress = countFrom(pattern, text, from ?? 0, stop);
      count += progress.count;
      from = progress.next;
      return from === null ? count : null;
    };
  }
}

/**
 * Recounting line by line around each of many changes (a Replace all of
 * thousands of matches) costs more than a count of the whole text, and would
 * be done all at once; past this many, the text is counted anew instead.
 */
const MAX_PLACES_BY_LINE = 500;

function touchesManyPlaces(changes: ChangeSet): boolean {
  let places = 0;
  changes.iterChangedRanges(() => {
    places++;
  });
  return places > MAX_PLACES_BY_LINE;
}

/**
 * How a change alters a count by lines: the count of the lines it touched
 * after it less their count before. Changes on one line are taken together,
 * so no line is counted twice.
 */
function lineCountChange(pattern: RegExp, before: Text, after: Text, changes: ChangeSet): number {
  let delta = 0;
  let open: { fromA: number; toA: number; fromB: number; toB: number } | null = null;
  const close = () => {
    if (!open) return;
    delta += countFrom(pattern, after.sliceString(open.fromB, open.toB), 0, () => false).count;
    delta -= countFrom(pattern, before.sliceString(open.fromA, open.toA), 0, () => false).count;
  };
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    const lines = {
      fromA: before.lineAt(fromA).from,
      toA: before.lineAt(toA).to,
      fromB: after.lineAt(fromB).from,
      toB: after.lineAt(toB).to,
    };
    if (open && lines.fromA <= open.toA) {
      open.toA = lines.toA;
      open.toB = lines.toB;
    } else {
      close();
      open = lines;
    }
  });
  close();
  return delta;
}
