import { describe, expect, it } from 'vitest';
import { describePatch } from './blockPatch';
import {
  anchorAt,
  anchoredTop,
  blockAt,
  blockOffsets,
  blocksBetween,
  patchRecords,
  type BlockRecord,
} from './blockWindow';

const record = (html: string, height = 10): BlockRecord => ({ html, height, measured: true });
const create = (html: string) => ({ html, height: 99, measured: false });

describe('patchRecords', () => {
  it.each([
    ['one edit', ['a', 'b', 'c', 'd'], ['a', 'B', 'c', 'd']],
    ['insert at the start', ['a', 'b'], ['x', 'a', 'b']],
    ['swap', ['a', 'x', 'y', 'b'], ['a', 'y', 'x', 'b']],
    ['repeated blocks', ['d', 'd', 'd'], ['d', 'e', 'd']],
    ['emptied', ['a', 'b'], []],
  ])('%s: keeps the records of unchanged blocks, with their heights', (_, oldKeys, newKeys) => {
    const old = oldKeys.map((key) => record(key));
    const { records, removed } = patchRecords(old, describePatch(1, oldKeys, newKeys), create);
    expect(records.map((r) => r.html)).toEqual(newKeys);
    for (const r of records) {
      // Either a record carried over (same object) or a new one with an estimate.
      expect(old.includes(r) ? r.height : 99).toBe(r.height);
    }
    expect(new Set([...records, ...removed])).toEqual(new Set([...records, ...old]));
    expect(removed.every((r) => !records.includes(r))).toBe(true);
  });

  it('tells whether the article changed: moves count, an identical rendering does not', () => {
    const old = ['a', 'x', 'y'].map((key) => record(key));
    expect(patchRecords(old, describePatch(1, ['a', 'x', 'y'], ['a', 'x', 'y']), create).changed).toBe(false);
    expect(patchRecords(old, describePatch(1, ['a', 'x', 'y'], ['a', 'y', 'x']), create).changed).toBe(true);
    expect(patchRecords(old, describePatch(1, ['a', 'x', 'y'], ['a', 'x']), create).changed).toBe(true);
  });

  it('starts over from a whole rendering', () => {
    const old = [record('a')];
    const { records, removed } = patchRecords(old, describePatch(null, [], ['a', 'b']), create);
    expect(records.map((r) => [r.html, r.measured])).toEqual([['a', false], ['b', false]]);
    expect(removed).toEqual(old);
  });
});

describe('block geometry', () => {
  // Blocks at 0, 10, 10 (empty), 30 and 60; all of them end at 100.
  const records = [record('a', 10), record('b', 0), record('c', 20), record('d', 30), record('e', 40)];
  const offsets = blockOffsets(records);

  it('adds the heights up', () => {
    expect(Array.from(offsets)).toEqual([0, 10, 10, 30, 60, 100]);
  });

  it.each([
    [-5, 0],
    [0, 0],
    [9.9, 0],
    [10, 2], // the empty block takes no room: the one after it holds y
    [59, 3],
    [60, 4],
    [500, 4],
  ])('y %d lies in block %d', (y, index) => {
    expect(blockAt(offsets, y)).toBe(index);
  });

  it.each([
    [0, 5, [0, 1]],
    [12, 35, [2, 4]],
    [95, 200, [4, 5]],
    [-100, -50, [0, 1]],
    [0, 10, [0, 3]],
  ])('the window [%d, %d] holds blocks %j', (top, bottom, range) => {
    expect(blocksBetween(offsets, top, bottom)).toEqual(range);
  });

  it('has nothing to show for an empty article', () => {
    const none = blockOffsets([]);
    expect(blockAt(none, 0)).toBe(-1);
    expect(blocksBetween(none, 0, 100)).toEqual([0, 0]);
    expect(anchorAt([], none, 0)).toBeUndefined();
  });
});

describe('scroll anchor', () => {
  it('keeps the block at the top of the view in place when blocks above it change height', () => {
    const records = [record('a', 100), record('b', 100), record('c', 50)];
    const anchor = anchorAt(records, blockOffsets(records), 150)!;
    expect(anchor).toEqual({ record: records[1], into: 0.5 });

    // The first block, an estimate, measures 40 px taller, and the anchored one twice as tall.
    records[0].height = 140;
    records[1].height = 200;
    expect(anchoredTop(records, blockOffsets(records), anchor)).toBe(240);
  });

  it('follows its block when blocks are inserted before it, and lets go once it is gone', () => {
    const records = [record('a'), record('b'), record('c')];
    const anchor = anchorAt(records, blockOffsets(records), 25)!;
    const next = patchRecords(records, describePatch(1, ['a', 'b', 'c'], ['new', 'a', 'b', 'c']), (html) => record(html, 5));
    expect(anchoredTop(next.records, blockOffsets(next.records), anchor)).toBe(30);

    const gone = patchRecords(records, describePatch(1, ['a', 'b', 'c'], ['a', 'b', 'C']), create);
    expect(anchoredTop(gone.records, blockOffsets(gone.records), anchor)).toBeUndefined();
  });
});

describe('scroll anchor outside the article', () => {
  it.each([-24, 30, 400])('is none for a view edge at %d, above or below every block', (y) => {
    const records = [record('a', 10), record('b', 20)];
    expect(anchorAt(records, blockOffsets(records), y)).toBeUndefined();
  });
});
