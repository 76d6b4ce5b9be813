import type { TextEdit } from '../editor/editLog';

/** One heading of the outline. */
export interface OutlineEntry {
  /** 1–6: the number of "#" that open the heading. */
  level: number;
  text: string;
  /** 0-based line index in the source. */
  line: number;
  /** "h-" + line + "-" + slug: unique in one outline because the line is. */
  id: string;
}

const slugLength = 40;

const isSlugCharacter = (code: number) => (code >= 0x61 && code <= 0x7a) /* a-z */ || (code >= 0x30 && code <= 0x39); /* 0-9 */

/** The heading text as an id fragment: ASCII letters and digits, runs of anything else as one "-". */
export function slugify(text: string): string {
  const lower = text.toLowerCase();
  let slug = '';
  let dash = false;
  for (let i = 0; i < lower.length; i++) {
    const code = lower.charCodeAt(i);
    if (isSlugCharacter(code)) {
      // A run of other characters becomes one "-", except at the very start.
      if (dash && slug !== '') slug += '-';
      dash = false;
      slug += lower[i];
      if (slug.length >= slugLength) return slug.slice(0, slugLength);
    } else {
      dash = true;
    }
  }
  // A run at the end would leave one "-", which is removed; a cut at 40 keeps it.
  return slug;
}

const whiteSpace = /\s/;

const hash = 0x23; /* # */
const maxLevel = 6;

/** JavaScript's white space (as trim() and \s see it), asked of one UTF-16 unit. */
function isWhiteSpace(code: number): boolean {
  if (code === 0x20 || (code >= 0x09 && code <= 0x0d)) return true;
  return code >= 0xa0 && whiteSpace.test(String.fromCharCode(code));
}

/** Whether the line from `start` to `end`, trimmed, begins with three backticks. */
function isFenceLine(source: string, start: number, end: number): boolean {
  let i = start;
  while (i < end && isWhiteSpace(source.charCodeAt(i))) i++;
  return source.startsWith('```', i);
}

/**
 * The text of a heading line, or undefined when the line is none. The same
 * answer as the pattern /^(#{1,6})\s+(.+?)\s*#*\s*$/s (text trimmed): one to
 * six "#", white space, then the text without any closing run of "#" and the
 * white space around it. Worked out by hand because the lazy pattern takes
 * time quadratic in a long run of blanks, and documents are anyone's input.
 */
export function headingOf(line: string): { level: number; text: string } | undefined {
  let level = 0;
  while (level < line.length && line.charCodeAt(level) === hash) level++;
  if (level === 0 || level > maxLevel || !isWhiteSpace(line.charCodeAt(level))) return undefined;
  let textStart = level + 1;
  while (textStart < line.length && isWhiteSpace(line.charCodeAt(textStart))) textStart++;
  const rest = line.slice(textStart);
  if (rest === '') {
    // The pattern's text takes one character back from the blanks, if it can.
    return textStart - level >= 2 ? { level, text: '' } : undefined;
  }
  let text = rest.trimEnd();
  let cut = text.length;
  while (cut > 0 && text.charCodeAt(cut - 1) === hash) cut--;
  text = text.slice(0, cut).trimEnd();
  // The text is never empty: of a line that is all "#" after the blanks, it keeps one.
  return { level, text: text === '' ? '#' : text };
}

// A 1 MB document is scanned in a few milliseconds, which is too much to spend
// again on every change while someone types into it. The scan therefore keeps
// its state every `checkpointLines` lines, and a change is rescanned from the
// state before it only until the old scan's state is met again after it; the
// rest of the old outline is reused, its lines shifted.

/** Lines between two saved states of a scan: a change rescans about twice this many. */
export const checkpointLines = 256;

/** A scan's state at the start of a line: all it needs to go on from there. */
export interface Checkpoint {
  /** Where the line starts in the source. */
  readonly position: number;
  readonly line: number;
  readonly inFence: boolean;
  /** How many headings come before the line. */
  readonly entries: number;
}

/** The headings of one text, with the states its scan went through. */
export interface Outline {
  readonly source: string;
  readonly entries: OutlineEntry[];
  readonly checkpoints: readonly Checkpoint[];
}

/** The outline a scan updates, and where the scan stands in it. */
interface Update {
  readonly outline: Outline;
  /** The index of the old checkpoint the scan started from. */
  readonly start: number;
  /** How far the unchanged end of the text moved. */
  readonly shift: number;
  /** The next old checkpoint where the scan may meet the old state again. */
  next: number;
}

/** A heading scan that can stop and go on later, so a long document is scanned in slices. */
export interface HeadingScan {
  readonly source: string;
  /** Where the next line starts; past the end once the scan is done. */
  position: number;
  line: number;
  inFence: boolean;
  /** The line the scan started at. */
  readonly startLine: number;
  /** Headings before the scan's start, which it did not look at. */
  readonly entriesBefore: number;
  /** The headings the scan found, and the states it saved. */
  readonly entries: OutlineEntry[];
  readonly checkpoints: Checkpoint[];
  readonly update?: Update;
  /** Set once the scan met the old outline's state again: the index of that old checkpoint. */
  metAt?: number;
}

const atStart: Checkpoint = { position: 0, line: 0, inFence: false, entries: 0 };

function scanFrom(source: string, from: Checkpoint, update?: Update): HeadingScan {
  return {
    source,
    position: from.position,
    line: from.line,
    inFence: from.inFence,
    startLine: from.line,
    entriesBefore: from.entries,
    entries: [],
    checkpoints: [],
    update,
  };
}

/** A scan of the whole of `source`. */
export function startScan(source: string): HeadingScan {
  return scanFrom(source, atStart);
}

/** The index of the last checkpoint at or before `position`. */
function checkpointBefore(checkpoints: readonly Checkpoint[], position: number): number {
  let low = 0;
  let high = checkpoints.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (checkpoints[middle].position <= position) low = middle;
    else high = middle - 1;
  }
  return low;
}

/**
 * A scan of `source` that reuses `outline` (of the text before `edit`): it
 * starts from the last state saved before the change and stops where it meets
 * the old scan's state again after it.
 */
export function updateScan(outline: Outline, source: string, edit: TextEdit): HeadingScan {
  const before = outline.source;
  const { head, tail } = edit;
  const consistent = head >= 0 && tail >= 0 && head + tail <= Math.min(before.length, source.length);
  if (!consistent || outline.checkpoints.length === 0) return startScan(source);
  const { checkpoints } = outline;
  // A line that starts at or before the change begins after an unchanged line break, so its state holds.
  const start = checkpointBefore(checkpoints, head);
  // From an old line that starts in the unchanged end, the old and new texts read the same.
  const unchangedFrom = before.length - tail;
  let next = checkpointBefore(checkpoints, unchangedFrom);
  if (checkpoints[next].position < unchangedFrom) next++;
  return scanFrom(source, checkpoints[start], { outline, start, shift: source.length - before.length, next });
}

/** Lines scanned between two questions to `shouldStop`. */
const linesPerCheck = 1024;

/**
 * Scans on until the end (or, updating an outline, until the old scan's state
 * is met again), or until `shouldStop` answers true (it is asked every so many
 * lines). Returns whether the scan is done.
 *
 * Only lines that start with "#" are cut out of the text, so a long document
 * costs little more than finding its line breaks.
 */
export function continueScan(scan: HeadingScan, shouldStop: () => boolean = () => false): boolean {
  if (scan.metAt !== undefined) return true;
  const { source, entries, checkpoints, update, startLine, entriesBefore } = scan;
  const old = update?.outline.checkpoints;
  let { position: start, line, inFence } = scan;
  let meetAt = update && update.next < old!.length ? old![update.next].position + update.shift : Infinity;
  let sinceCheck = 0;
  for (; start <= source.length; line++) {
    if (++sinceCheck > linesPerCheck) {
      sinceCheck = 0;
      if (shouldStop()) break;
    }
    if (start >= meetAt) {
      // Past the change, at an old checkpoint's line: the rest reads as it did
      // then, and scans the same if the fence state is the same too.
      let next = update!.next;
      while (next < old!.length && old![next].position + update!.shift < start) next++;
      if (next < old!.length && old![next].position + update!.shift === start) {
        if (old![next].inFence === inFence) {
          update!.next = next;
          scan.metAt = next;
          break;
        }
        next++;
      }
      update!.next = next;
      meetAt = next < old!.length ? old![next].position + update!.shift : Infinity;
    }
    if ((line - startLine) % checkpointLines === 0) {
      checkpoints.push({ position: start, line, inFence, entries: entriesBefore + entries.length });
    }
    let end = source.indexOf('\n', start);
    if (end < 0) end = source.length;
    if (isFenceLine(source, start, end)) {
      inFence = !inFence;
    } else if (!inFence && source.charCodeAt(start) === hash) {
      const heading = headingOf(source.slice(start, end));
      // Built field by field: spreading `heading` made the scan several times slower in V8.
      if (heading) entries.push({ level: heading.level, text: heading.text, line, id: `h-${line}-${slugify(heading.text)}` });
    }
    start = end + 1;
  }
  scan.position = start;
  scan.line = line;
  scan.inFence = inFence;
  return scan.metAt !== undefined || start > source.length;
}

const sameEntry = (a: OutlineEntry, b: OutlineEntry) => a.id === b.id && a.text === b.text && a.level === b.level;

/** The entry moved down by `lines` lines (up when negative). */
function moved(entry: OutlineEntry, lines: number): OutlineEntry {
  const line = entry.line + lines;
  // The id's slug stays: only the line part before it changes.
  const slug = entry.id.slice(`h-${entry.line}-`.length);
  return { level: entry.level, text: entry.text, line, id: `h-${line}-${slug}` };
}

/**
 * The outline a finished scan gives. Updating an outline whose headings all
 * stay as they were gives its very entry list, so a view of the list can tell
 * that nothing changed without comparing.
 */
export function finishScan(scan: HeadingScan): Outline {
  const { source, update } = scan;
  if (!update) return { source, entries: scan.entries, checkpoints: scan.checkpoints };
  const { outline, start, shift } = update;
  const met = scan.metAt === undefined ? undefined : outline.checkpoints[scan.metAt];
  const oldFrom = scan.entriesBefore;
  const oldTo = met ? met.entries : outline.entries.length;
  const lines = met ? scan.line - met.line : 0;
  const entryShift = oldFrom + scan.entries.length - oldTo;

  let unchanged = oldTo - oldFrom === scan.entries.length && (lines === 0 || oldTo === outline.entries.length);
  for (let i = 0; unchanged && i < scan.entries.length; i++) unchanged = sameEntry(scan.entries[i], outline.entries[oldFrom + i]);

  let entries = outline.entries;
  if (!unchanged) {
    const after = outline.entries.slice(oldTo);
    entries = outline.entries.slice(0, oldFrom).concat(scan.entries, lines === 0 ? after : after.map((entry) => moved(entry, lines)));
  }
  const checkpoints = outline.checkpoints.slice(0, start).concat(scan.checkpoints);
  if (met) {
    for (let i = scan.metAt!; i < outline.checkpoints.length; i++) {
      const c = outline.checkpoints[i];
      checkpoints.push({ position: c.position + shift, line: c.line + lines, inFence: c.inFence, entries: c.entries + entryShift });
    }
  }
  return { source, entries, checkpoints };
}

/** The outline of `source`, scanned whole. */
export function scanOutline(source: string): Outline {
  const scan = startScan(source);
  continueScan(scan);
  return finishScan(scan);
}

/**
 * The headings of a Markdown source, in order: ATX headings only (no setext,
 * none indented), none inside a backtick fence; an unclosed fence hides
 * everything after it.
 */
export function scanHeadings(source: string): OutlineEntry[] {
  return scanOutline(source).entries;
}
