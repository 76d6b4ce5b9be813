import { describe, expect, it } from 'vitest';
import { keptMine, noticed, reactionTo, reloaded } from './diskChanges';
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

describe('what a tab does about an outside change', () => {
  it.each([
    ['a clean tab reloads', tab(), changed('v2'), 'reload'],
    ['a dirty tab shows the bar', tab({ content: 'mine' }), changed('v2'), 'notice'],
    ['the version the tab already has is no news', tab({ content: 'mine' }), changed('v1'), 'ignore'],
    ['a change already on the bar is no news', tab({ content: 'mine', diskChange: { kind: 'changed', stamp: stamp('v2') } }), changed('v2'), 'ignore'],
    ['a newer change replaces the one on the bar', tab({ content: 'mine', diskChange: { kind: 'changed', stamp: stamp('v2') } }), changed('v3'), 'notice'],
    ['a deletion marks a clean tab too', tab(), deleted, 'notice'],
    ['a deletion already known is no news', tab({ missing: true }), deleted, 'ignore'],
    ['a file back after its deletion is a change even with the old bytes', tab({ missing: true, diskChange: { kind: 'deleted' } }), changed('v1'), 'notice'],
  ] as const)('%s', (_name, before, change, reaction) => {
    expect(reactionTo(before, change)).toBe(reaction);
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
