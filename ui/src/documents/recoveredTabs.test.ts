import { describe, expect, it } from 'vitest';
import { isDirty } from './documentTab';
import { recoveredTab, recoveryMessage, type RecoveredDocument } from './recoveredTabs';

const old = { size: '3', hash: 'old' };
const now = { size: '3', hash: 'now' };
const titled = (fields: Partial<RecoveredDocument>): RecoveredDocument => ({
  key: 'tab-1-2',
  path: '/n/a.md',
  content: 'mine',
  stamp: old,
  file: 'same',
  disk: { content: 'disk', stamp: old },
  ...fields,
});

describe('a recovered document as a tab', () => {
  it.each([
    ['untitled: unsaved against nothing', titled({ path: null, stamp: null, file: null, disk: null }), { savedContent: '' }, undefined, true],
    ['file unchanged: unsaved against the disk', titled({}), { savedContent: 'disk', diskStamp: old }, undefined, true],
    ['file changed: the bar, and saving over it still asks', titled({ file: 'changed', disk: { content: 'theirs', stamp: now } }), { savedContent: 'theirs', diskStamp: old }, 'changed', true],
    ['file changed to the recovered text: nothing to warn about', titled({ file: 'changed', disk: { content: 'mine', stamp: now } }), { savedContent: 'mine', diskStamp: now }, undefined, false],
    ['file deleted: the bar, dirty whatever the text', titled({ file: 'missing', disk: null }), { missing: true }, 'deleted', true],
    ['file unreadable now: unsaved, saving over it checks the version', titled({ file: 'unreadable', disk: null }), { savedContent: '', diskStamp: old }, undefined, true],
  ] as const)('%s', (_name, doc, expected, bar, dirty) => {
    const tab = recoveredTab(doc, doc.key, 5);
    expect(tab).toMatchObject({ id: 'tab-1-2', content: 'mine', lastViewed: 5, ...expected });
    expect(tab.filePath).toBe(doc.path ?? undefined);
    expect(tab.diskChange?.kind).toBe(bar);
    expect(isDirty(tab)).toBe(dirty);
  });
});

describe('the recovery toast', () => {
  it.each([
    [0, [], null],
    [1, [], 'Recovered 1 unsaved document'],
    [3, [], 'Recovered 3 unsaved documents'],
    [2, ['tab-9.json'], 'Recovered 2 unsaved documents; could not read tab-9.json'],
    [0, ['a.json', 'b.json'], 'Could not read a.json, b.json'],
  ])('%i recovered, %j unreadable', (recovered, unreadable, message) => {
    expect(recoveryMessage(recovered, unreadable)).toBe(message);
  });
});
