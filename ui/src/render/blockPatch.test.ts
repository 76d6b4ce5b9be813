import { describe, expect, it } from 'vitest';
import { NEW_BLOCK, planPatch } from './blockPatch';

const N = NEW_BLOCK;

describe('planPatch', () => {
  it.each([
    ['nothing changed', ['a', 'b', 'c'], ['a', 'b', 'c'], [0, 1, 2]],
    ['one block edited in the middle', ['a', 'b', 'c'], ['a', 'B', 'c'], [0, N, 2]],
    ['a block inserted', ['a', 'c'], ['a', 'b', 'c'], [0, N, 1]],
    ['a block removed', ['a', 'b', 'c'], ['a', 'c'], [0, 2]],
    ['first render', [], ['a', 'b'], [N, N]],
    ['document emptied', ['a', 'b'], [], []],
    // Editing the first paragraph and the footnote list at the end must not
    // rebuild the diagram between them.
    ['two distant edits keep what lies between', ['p', 'diagram', 'q', 'notes'], ['P', 'diagram', 'q', 'NOTES'], [N, 1, 2, N]],
    ['a moved block is reused', ['a', 'x', 'b', 'y'], ['a', 'b', 'x', 'Y'], [0, 2, 1, N]],
    ['equal blocks are matched in order', ['a', 'd', 'd', 'z'], ['A', 'd', 'd', 'd', 'Z'], [N, 1, 2, N, N]],
  ])('%s', (_, oldKeys, newKeys, plan) => {
    expect(planPatch(oldKeys, newKeys)).toEqual(plan);
  });

  it('uses every old block at most once', () => {
    const plan = planPatch(['d', 'x', 'd'], ['d', 'd', 'd', 'd']);
    const reused = plan.filter((i) => i !== N);
    expect(new Set(reused).size).toBe(reused.length);
    expect(reused.sort()).toEqual([0, 2]);
  });
});
