// Why line by line, and why not a ready-made three-way merge: the merge
// libraries on npm find their common lines with Hunt–McIlroy, which walks every
// earlier match of a repeated line, and a Markdown document repeats its blank
// line thousands of times: merging two 1 MB versions did not finish in ten
// minutes. A Myers diff costs what the edits cost, so the two diffs against the
// base come from one, and only the step that lays the two sets of changes over
// each other (the classic diff3 regions) is ours. The diff runs on the lines
// written as one character each, where diff-match-patch is about twenty times
// quicker than a diff of arrays (the `diff` package), which remains for texts
// with more distinct lines than a character can number.

import DiffMatchPatch from 'diff-match-patch';
import { diffArrays } from 'diff';

import type { MergePart, Side } from './mergeParts';

export { conflictMarkers, conflictsOf, mergedText, withConflictMarkers, type MergePart, type Side } from './mergeParts';

/** Lines with their own line breaks, so that joining them gives the text back exactly. */
export function splitLines(text: string): string[] {
  return text.match(/[^\n]*\n|[^\n]+$/g) ?? [];
}

/** One side's change to the base: base lines [oStart, oEnd) became the side's lines [start, end). */
interface Hunk {
  side: Side;
  oStart: number;
  oEnd: number;
  start: number;
  end: number;
}

/** A line diff as runs: kept, removed from the first, or added from the second; `count` lines each. */
interface Run {
  kind: 'kept' | 'removed' | 'added';
  count: number;
}

const dmp = new DiffMatchPatch();
// An exact diff, however long it takes: a merge on a cut-short diff would be wrong.
dmp.Diff_Timeout = 0;

function lineRuns(a: string[], b: string[]): Run[] {
  const ids = new Map<string, string>();
  const encode = (lines: string[]) => {
    let text = '';
    for (const line of lines) {
      let id = ids.get(line);
      if (id === undefined) {
        if (ids.size > 0xffff) return null;
        id = String.fromCharCode(ids.size);
        ids.set(line, id);
      }
      text += id;
    }
    return text;
  };
  const first = encode(a);
  const second = first === null ? null : encode(b);
  if (first === null || second === null) {
    return diffArrays(a, b).map((part) => ({ kind: part.added ? 'added' : part.removed ? 'removed' : 'kept', count: part.value.length }));
  }
  return dmp.diff_main(first, second, false).map(([op, text]) => ({
    kind: op === DiffMatchPatch.DIFF_INSERT ? 'added' : op === DiffMatchPatch.DIFF_DELETE ? 'removed' : 'kept',
    count: text.length,
  }));
}

/** The changes that turn `base` into `other`, as hunks in base order. */
function hunksOf(base: string[], other: string[], side: Side): Hunk[] {
  // Common ends cost the diff nothing to skip, and a merge's edits are usually few.
  let head = 0;
  while (head < base.length && head < other.length && base[head] === other[head]) head++;
  let tail = 0;
  while (
    tail < base.length - head &&
    tail < other.length - head &&
    base[base.length - 1 - tail] === other[other.length - 1 - tail]
  ) {
    tail++;
  }
  const hunks: Hunk[] = [];
  let o = head;
  let x = head;
  let open: Hunk | null = null;
  const close = () => {
    if (open) hunks.push(open);
    open = null;
  };
  for (const { kind, count } of lineRuns(base.slice(head, base.length - tail), other.slice(head, other.length - tail))) {
    if (kind === 'kept') {
      close();
      o += count;
      x += count;
      continue;
    }
    open ??= { side, oStart: o, oEnd: o, start: x, end: x };
    if (kind === 'removed') {
      o += count;
      open.oEnd = o;
    } else {
      x += count;
      open.end = x;
    }
  }
  close();
  return hunks;
}

/** The side's lines standing for base lines [from, to), given the side's hunks within them. */
function sideLines(lines: string[], base: string[], hunks: Hunk[], from: number, to: number): string[] {
  if (hunks.length === 0) return base.slice(from, to);
  const first = hunks[0];
  const last = hunks[hunks.length - 1];
  return lines.slice(first.start - (first.oStart - from), last.end + (to - last.oEnd));
}

function sameLines(a: string[], b: string[]): boolean {
  return a.length === b.length && a.every((line, i) => line === b[i]);
}

/**
 * Lays the changes of `mine` and `theirs` to the common `base` over each
 * other, line by line. A change only one side made is taken; changes to the
 * same or touching base lines are a conflict unless both made the same one.
 */
export function mergeTexts(base: string, mine: string, theirs: string): MergePart[] {
  const o = splitLines(base);
  const a = splitLines(mine);
  const b = splitLines(theirs);
  const hunks = [...hunksOf(o, a, 'mine'), ...hunksOf(o, b, 'theirs')].sort((x, y) => x.oStart - y.oStart);

  const parts: MergePart[] = [];
  const agree = (lines: string[]) => {
    if (lines.length === 0) return;
    const last = parts[parts.length - 1];
    if (last?.kind === 'same') last.lines.push(...lines);
    else parts.push({ kind: 'same', lines: [...lines] });
  };

  let done = 0;
  for (let i = 0; i < hunks.length; ) {
    const from = hunks[i].oStart;
    let to = hunks[i].oEnd;
    const region = [hunks[i++]];
    // Touching counts as overlapping: an insertion right before a changed line
    // belongs to the same place in the text.
    while (i < hunks.length && hunks[i].oStart <= to) {
      to = Math.max(to, hunks[i].oEnd);
      region.push(hunks[i++]);
    }
    agree(o.slice(done, from));
    done = to;
    const mineHunks = region.filter((h) => h.side === 'mine');
    const theirHunks = region.filter((h) => h.side === 'theirs');
    const mineLines = sideLines(a, o, mineHunks, from, to);
    const theirLines = sideLines(b, o, theirHunks, from, to);
    if (theirHunks.length === 0 || sameLines(mineLines, theirLines)) agree(mineLines);
    else if (mineHunks.length === 0) agree(theirLines);
    else parts.push({ kind: 'conflict', base: o.slice(from, to), mine: mineLines, theirs: theirLines });
  }
  agree(o.slice(done));
  return parts;
}

/**
 * Two versions with no common base (a file and a sync tool's copy of it):
 * every place where they differ is a conflict, `mine` the first's lines.
 */
export function compareTexts(mine: string, theirs: string): MergePart[] {
  const a = splitLines(mine);
  const b = splitLines(theirs);
  const parts: MergePart[] = [];
  let done = 0;
  for (const hunk of hunksOf(a, b, 'theirs')) {
    if (hunk.oStart > done) parts.push({ kind: 'same', lines: a.slice(done, hunk.oStart) });
    parts.push({ kind: 'conflict', base: [], mine: a.slice(hunk.oStart, hunk.oEnd), theirs: b.slice(hunk.start, hunk.end) });
    done = hunk.oEnd;
  }
  if (done < a.length) parts.push({ kind: 'same', lines: a.slice(done) });
  return parts;
}
