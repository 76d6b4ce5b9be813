import { describe, expect, it } from 'vitest';
import { backToKnown, keptMine, noticed, reactionTo, reactionToDeletion, reloaded } from './diskChanges';
import type { DiskStamp, FileChange } from '../host/documentFiles';
import { isDirty, type DocumentTab } from './documentTab';

const stamp = (hash: string): DiskStamp => ({ size: '5', hash });
const tab = (fields: Partial<DocumentTab> = {}): DocumentTab => ({
  id: 't',
  filePath: '/n/a.md',
  content: 'text',
  savedContent: 'text',
  lastViewed: 0,
  diskStamp: stamp('v1'),
  ...fields,
});
const changed = (hash: string): FileChange => ({ path: '/n/a.md', kind: 'changed', stamp: stamp(hash) });
const deleted: FileChange = { path: '/n/a.md', kind: 'deleted' };

describe('what a tab does about the version its file settled on', () => {
  it.each([
    ['a clean tab reloads', tab(), 'v2', 'reload'],
    ['a dirty tab shows the bar', tab({ content: 'mine' }), 'v2', 'notice'],
    ['the version the tab already has is no news', tab({ content: 'mine' }), 'v1', 'ignore'],
    ['a change already on the bar is no news', tab({ content: 'mine', diskChange: { kind: 'changed', stamp: stamp('v2') } }), 'v2', 'ignore'],
    ['a newer change replaces the one on the bar', tab({ content: 'mine', diskChange: { kind: 'changed', stamp: stamp('v2') } }), 'v3', 'notice'],
    // A sync tool's rewrite in place, caught half-written, then whole again.
    ['a file back to the bytes the tab holds takes the bar away', tab({ content: 'mine', diskChange: { kind: 'changed', stamp: stamp('cut') } }), 'v1', 'known'],
    ['a file back after its deletion with the bytes the tab holds is no longer missing', tab({ missing: true, diskChange: { kind: 'deleted' } }), 'v1', 'known'],
    ['a file back after its deletion with other bytes is a change', tab({ missing: true, diskChange: { kind: 'deleted' } }), 'v2', 'notice'],
  ] as const)('%s', (_name, before, settled, reaction) => {
    expect(reactionTo(before, stamp(settled))).toBe(reaction);
  });

  it.each([
    ['marks a clean tab too', tab(), 'notice'],
    ['is no news when already known', tab({ missing: true }), 'ignore'],
  ] as const)('a deletion %s', (_name, before, reaction) => {
    expect(reactionToDeletion(before)).toBe(reaction);
  });

  it('leaves a tab whose file came back clean again, with the user\'s text', () => {
    const back = backToKnown(noticed(tab({ content: 'mine' }), deleted));
    expect(back).toMatchObject({ content: 'mine', diskStamp: stamp('v1') });
    expect(back.missing).toBeUndefined();
    expect(back.diskChange).toBeUndefined();
    expect(isDirty(backToKnown(noticed(tab(), deleted)))).toBe(false);
  });
});

describe('the tab after each answer', () => {
  it('stays dirty once its file is deleted, even with the text unchanged, until reloaded or saved', () => {
    const gone = noticed(tab(), deleted);
    expect(isDirty(gone)).toBe(true);
    expect(isDirty(keptMine(gone))).toBe(true);
    const back = reloaded(gone, { path: '/n/a.md', content: 'back', stamp: stamp('v9') });
    expect(back).toMatchObject({ content: 'back', savedContent: 'back', diskStamp: stamp('v9') });
    expect(isDirty(back)).toBe(false);
    expect(back.diskChange).toBeUndefined();
  });

  it.each([
    ['an LF tab', 'a\nb', 'x\r\ny\r\n', 'x\ny\n'],
    ['a CRLF tab', 'a\r\nb', 'x\ny\rz', 'x\r\ny\r\nz'],
  ])('keeps the line break of %s when the file comes back with others', (_name, before, onDisk, taken) => {
    const back = reloaded(tab({ content: before, savedContent: before }), { path: '/n/a.md', content: onDisk, stamp: stamp('v2') });
    expect(back).toMatchObject({ content: taken, savedContent: taken, diskStamp: stamp('v2') });
  });

  it('takes the version on disk as the one to save over after "Keep mine"', () => {
    const mine = noticed(tab({ content: 'mine' }), changed('v2'));
    const kept = keptMine(mine);
    expect(kept.diskStamp).toEqual(stamp('v2'));
    expect(kept.diskChange).toBeUndefined();
    expect(kept.content).toBe('mine');
  });
});
