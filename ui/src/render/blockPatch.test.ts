import { describe, expect, it } from 'vitest';
import { describePatch, NEW_BLOCK, planPatch, type BlockPatch } from './blockPatch';
import { createPatchRenderer } from './renderPatches';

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

/** What the article holds after `patch`, told in block HTML instead of nodes. */
function applyToKeys(shown: readonly string[], patch: BlockPatch): string[] {
  if (patch.base === null) return [...patch.added];
  const added = [...patch.added];
  const middle = patch.middle.map((from) => (from === N ? added.shift()! : shown[from]));
  return [...shown.slice(0, patch.head), ...middle, ...shown.slice(shown.length - patch.tail)];
}

describe('describePatch', () => {
  it.each([
    ['one edit', ['a', 'b', 'c', 'd'], ['a', 'B', 'c', 'd']],
    ['insert at the start', ['a', 'b'], ['x', 'a', 'b']],
    ['append', ['a', 'b'], ['a', 'b', 'c']],
    ['delete the end', ['a', 'b', 'c'], ['a']],
    ['swap', ['a', 'x', 'y', 'b'], ['a', 'y', 'x', 'b']],
    ['repeated blocks', ['d', 'd', 'd'], ['d', 'e', 'd']],
    ['all new', ['a', 'b'], ['c']],
    ['emptied', ['a', 'b'], []],
    ['from nothing', [], ['a']],
  ])('%s: the patch rebuilds exactly the new blocks', (_, oldKeys, newKeys) => {
    const patch = describePatch(7, oldKeys, newKeys);
    expect(applyToKeys(oldKeys, patch)).toEqual(newKeys);
  });

  it('sends only the HTML of blocks that are new', () => {
    const patch = describePatch(1, ['a', 'diagram', 'b', 'notes'], ['A', 'diagram', 'b', 'NOTES']);
    expect(patch).toEqual({ base: 1, head: 0, tail: 0, middle: [N, 1, 2, N], added: ['A', 'NOTES'] });
    const small = describePatch(1, ['a', 'b', 'c', 'd'], ['a', 'b', 'C', 'd']);
    expect(small).toEqual({ base: 1, head: 2, tail: 1, middle: [N], added: ['C'] });
  });
});

describe('createPatchRenderer', () => {
  it('patches against its last answer and sends a whole article for any other base', () => {
    const render = createPatchRenderer();
    const first = render({ id: 1, source: '# A\n\ntext\n', base: null, documentPath: null });
    expect(first.patch.base).toBeNull();
    expect(first.patch.added).toHaveLength(2);

    const second = render({ id: 2, source: '# A\n\ntext!\n', base: 1, documentPath: null });
    expect(second.patch).toMatchObject({ base: 1, head: 1, tail: 0, added: ['<p>text!</p>\n'] });

    // The pane shows answer 1 still (answer 2 was lost), so it must get everything.
    const third = render({ id: 3, source: '# A\n\ntext!\n', base: 1, documentPath: null });
    expect(third.patch.base).toBeNull();
    expect(third.patch.added).toHaveLength(2);
  });
});
