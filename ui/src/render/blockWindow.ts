import { NEW_BLOCK, type BlockPatch, type ShownBlock } from './blockPatch';

/**
 * One top-level block of the rendering the preview holds. Its nodes are built
 * only once the block first comes near the viewport, and are kept after it
 * leaves, so a drawn diagram or a ticked box survives scrolling away and back.
 */
export interface BlockRecord {
  html: string;
  /** The measured height when `measured`, else an estimate; px, collapsed margin below included. */
  height: number;
  measured: boolean;
  shown?: ShownBlock;
}

/**
 * The records of the rendering `patch` leads to. Kept records are the same
 * objects (with their nodes and heights); `removed` lists the old records the
 * new rendering no longer has.
 */
export function patchRecords(
  records: readonly BlockRecord[],
  patch: BlockPatch,
  create: (html: string) => BlockRecord,
): { records: BlockRecord[]; removed: BlockRecord[]; changed: boolean } {
  if (patch.base === null) {
    return { records: patch.added.map(create), removed: [...records], changed: true };
  }
  const middleEnd = records.length - patch.tail;
  const reused = new Set(patch.middle);
  const removed: BlockRecord[] = [];
  for (let i = patch.head; i < middleEnd; i++) if (!reused.has(i)) removed.push(records[i]);
  let added = 0;
  const middle = patch.middle.map((from) => (from === NEW_BLOCK ? create(patch.added[added++]) : records[from]));
  const moved = patch.middle.some((from, i) => from !== NEW_BLOCK && from !== patch.head + i);
  return {
    records: [...records.slice(0, patch.head), ...middle, ...records.slice(middleEnd)],
    removed,
    changed: removed.length > 0 || patch.added.length > 0 || moved,
  };
}

/** offsets[i] is where block i starts, offsets[n] the height of all of them. */
export function blockOffsets(records: readonly BlockRecord[]): Float64Array {
  const offsets = new Float64Array(records.length + 1);
  for (let i = 0; i < records.length; i++) offsets[i + 1] = offsets[i] + records[i].height;
  return offsets;
}

/** The block that holds `y` (the last one for y at or past the end; -1 when there are none). */
export function blockAt(offsets: Float64Array, y: number): number {
  const n = offsets.length - 1;
  if (n === 0) return -1;
  let lo = 0;
  let hi = n - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (offsets[mid] <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** [first, end) of the blocks that reach into [top, bottom]. */
export function blocksBetween(offsets: Float64Array, top: number, bottom: number): [number, number] {
  const n = offsets.length - 1;
  if (n === 0) return [0, 0];
  const first = blockAt(offsets, top);
  let end = blockAt(offsets, bottom) + 1;
  // Blocks of no height at the bottom edge still belong to the window.
  while (end < n && offsets[end] <= bottom) end++;
  return [first, Math.max(end, first + 1)];
}

/** Where a block is seen from: the block at the top of the view and how far into it the view starts. */
export interface ScrollAnchor {
  record: BlockRecord;
  /** Fraction of the block's height above the view's top edge, in [0, 1). */
  into: number;
}

/** The anchor for a view whose top edge is at `y`; none when the edge is above or below every block. */
export function anchorAt(records: readonly BlockRecord[], offsets: Float64Array, y: number): ScrollAnchor | undefined {
  if (!(y >= 0 && y < offsets[records.length])) return undefined;
  const index = blockAt(offsets, y);
  const height = records[index].height;
  const into = height > 0 ? Math.min((y - offsets[index]) / height, 0.999) : 0;
  return { record: records[index], into };
}

/** Where the view's top edge goes so that `anchor` stays where it was seen; undefined once its block is gone. */
export function anchoredTop(
  records: readonly BlockRecord[],
  offsets: Float64Array,
  anchor: ScrollAnchor,
): number | undefined {
  const index = records.indexOf(anchor.record);
  if (index < 0) return undefined;
  return offsets[index] + anchor.into * records[index].height;
}
