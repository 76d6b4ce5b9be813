import { describe, expect, it } from 'vitest';
import type { DocumentTab } from './documentTab';
import {
  activeTab,
  closeQuestion,
  makeTab,
  nextTabId,
  tabsReducer,
  windowCloseQuestion,
  type TabsState,
} from './workspaceState';

const tab = (id: string, content = '', filePath?: string, savedContent = content): DocumentTab => ({
  id,
  content,
  savedContent,
  lastViewed: 0,
  ...(filePath === undefined ? {} : { filePath }),
});

/** Tabs a..e with the given one active. */
const five = (activeId: string): TabsState => ({ tabs: ['a', 'b', 'c', 'd', 'e'].map((id) => tab(id)), activeId });
const ids = (s: TabsState) => s.tabs.map((t) => t.id);
const fresh = tab('fresh');

describe('tab ids', () => {
  // Must stay the first id made in this file: the counter is module-wide.
  it('starts the counter at 1 and puts the creation time in the id', () => {
    expect(nextTabId(1700000000000)).toBe('tab-1700000000000-1');
    expect(nextTabId(1700000000000)).toBe('tab-1700000000000-2');
  });

  it('gives a new tab equal text and saved text', () => {
    const made = makeTab('# hi', '/d/a.md', 5);
    expect(made).toMatchObject({ content: '# hi', savedContent: '# hi', filePath: '/d/a.md', lastViewed: 5 });
    expect('filePath' in makeTab('')).toBe(false);
  });
});

describe('closing a tab', () => {
  it.each([
    ['the active middle tab makes the last one active', 'c', 'c', ['a', 'b', 'd', 'e'], 'e'],
    ['the active last tab makes the new last one active', 'e', 'e', ['a', 'b', 'c', 'd'], 'd'],
    ['the active first tab makes the last one active', 'a', 'a', ['b', 'c', 'd', 'e'], 'e'],
    ['another tab keeps the active one', 'b', 'd', ['a', 'b', 'c', 'e'], 'b'],
    ['an unknown id changes nothing', 'b', 'zz', ['a', 'b', 'c', 'd', 'e'], 'b'],
  ])('closing %s', (_name, activeId, closeId, remaining, nowActive) => {
    const next = tabsReducer(five(activeId), { type: 'close', id: closeId, replacement: fresh });
    expect(ids(next)).toEqual(remaining);
    expect(next.activeId).toBe(nowActive);
  });

  it('replaces the only tab with the given empty one', () => {
    const next = tabsReducer({ tabs: [tab('a', 'x')], activeId: 'a' }, { type: 'close', id: 'a', replacement: fresh });
    expect(next).toEqual({ tabs: [fresh], activeId: 'fresh' });
  });

  it.each([
    [tab('a', 'x', 'C:\\notes\\plan.md', ''), '"plan.md" has unsaved changes. Close anyway?'],
    [tab('a', 'x', '/home/u/todo.md', ''), '"todo.md" has unsaved changes. Close anyway?'],
    [tab('a', 'x', undefined, ''), '"Untitled" has unsaved changes. Close anyway?'],
  ])('asks about %o by name', (t, question) => {
    expect(closeQuestion(t)).toBe(question);
  });

  it.each([
    [1, '1 document has unsaved changes. Close anyway?'],
    [2, '2 documents have unsaved changes. Close anyway?'],
    [7, '7 documents have unsaved changes. Close anyway?'],
  ])('asks before the window closes over %i dirty documents', (n, question) => {
    expect(windowCloseQuestion(n)).toBe(question);
  });
});

describe('opening a document', () => {
  it('activates the open tab with that path and keeps its unsaved text', () => {
    const state: TabsState = { tabs: [tab('a', 'edited', '/d/x.md', 'disk'), tab('b')], activeId: 'b' };
    const next = tabsReducer(state, { type: 'open', path: '/d/x.md', text: 'disk again', tab: tab('n', 'disk again', '/d/x.md') });
    expect(ids(next)).toEqual(['a', 'b']);
    expect(next.activeId).toBe('a');
    expect(next.tabs[0].content).toBe('edited');
  });

  it.each([
    ['letter case', '/d/X.md'],
    ['kind of separator', '\\d\\x.md'],
  ])('treats another spelling (%s) as another document', (_what, path) => {
    const state: TabsState = { tabs: [tab('a', 't', '/d/x.md')], activeId: 'a' };
    const next = tabsReducer(state, { type: 'open', path, text: 't', tab: tab('n', 't', path) });
    expect(ids(next)).toEqual(['a', 'n']);
    expect(next.activeId).toBe('n');
  });

  it('after save-as onto another tab\'s path, opening it activates the first of the two', () => {
    let state: TabsState = { tabs: [tab('a', 'one', '/d/x.md'), tab('b', 'two'), tab('c')], activeId: 'b' };
    state = tabsReducer(state, { type: 'saved', id: 'b', written: 'two', path: '/d/x.md' });
    state = tabsReducer(state, { type: 'switch', id: 'c', now: 1 });
    state = tabsReducer(state, { type: 'open', path: '/d/x.md', text: 'two', tab: tab('n') });
    expect(state.tabs.map((t) => t.filePath)).toEqual(['/d/x.md', '/d/x.md', undefined]);
    expect(state.activeId).toBe('a');
  });
});

describe('restoring the last session', () => {
  const restored = [tab('r1', 'one', '/a.md'), tab('r2', 'two', '/b.md')];

  it.each<[string, DocumentTab, string[]]>([
    ['replaces the untouched start tab', tab('w', 'welcome'), ['r1', 'r2']],
    ['keeps the start tab once typed into', tab('w', 'welcome!', undefined, 'welcome'), ['r1', 'r2', 'w']],
  ])('%s', (_name, start, expected) => {
    const next = tabsReducer({ tabs: [start], activeId: 'w' }, { type: 'restore', tabs: restored, activeId: 'r2', replacing: 'w' });
    expect(ids(next)).toEqual(expected);
    expect(next.activeId).toBe('r2');
  });

  it('goes before tabs that came meanwhile (recovered ones) and keeps them', () => {
    const state: TabsState = { tabs: [tab('w'), tab('rec', 'unsaved', undefined, '')], activeId: 'rec' };
    const next = tabsReducer(state, { type: 'restore', tabs: restored, activeId: 'r1', replacing: 'w' });
    expect(ids(next)).toEqual(['r1', 'r2', 'rec']);
    expect(next.activeId).toBe('r1');
  });

  it('changes nothing when no document could be opened', () => {
    const state: TabsState = { tabs: [tab('w')], activeId: 'w' };
    expect(tabsReducer(state, { type: 'restore', tabs: [], activeId: 'x', replacing: 'w' })).toBe(state);
  });
});

describe('moving between tabs', () => {
  it.each([
    ['a', 1, 'b'],
    ['e', 1, 'a'],
    ['a', -1, 'e'],
    ['c', -1, 'b'],
  ] as const)('from %s by %i lands on %s', (from, by, to) => {
    expect(tabsReducer(five(from), { type: 'step', by }).activeId).toBe(to);
  });

  it('keeps a single tab active', () => {
    const one: TabsState = { tabs: [tab('a')], activeId: 'a' };
    expect(tabsReducer(one, { type: 'step', by: 1 })).toBe(one);
  });

  it('stamps lastViewed only on a picked tab', () => {
    const next = tabsReducer(five('a'), { type: 'switch', id: 'd', now: 42 });
    expect(next.activeId).toBe('d');
    expect(next.tabs.map((t) => t.lastViewed)).toEqual([0, 0, 0, 42, 0]);
    expect(tabsReducer(next, { type: 'step', by: 1 }).tabs[4].lastViewed).toBe(0);
  });

  it('falls back to the first tab when the active id is gone', () => {
    expect(activeTab({ tabs: [tab('a'), tab('b')], activeId: 'gone' }).id).toBe('a');
  });
});

describe('editing and saving', () => {
  it('changes only the tab typed into, even when another is active now, and leaves the others untouched by identity', () => {
    const state = five('a');
    const next = tabsReducer(state, { type: 'edit', id: 'c', text: 'typed' });
    expect(next.tabs[2].content).toBe('typed');
    expect(next.activeId).toBe('a');
    next.tabs.forEach((t, i) => i !== 2 && expect(t).toBe(state.tabs[i]));
    // Text from the editor of a tab closed meanwhile has no tab to land on.
    expect(tabsReducer(state, { type: 'edit', id: 'gone', text: 'typed' })).toBe(state);
  });

  it('keeps a tab dirty when text was typed while the save was running', () => {
    let state: TabsState = { tabs: [tab('a', 'v1', '/d/a.md', '')], activeId: 'a' };
    state = tabsReducer(state, { type: 'edit', id: 'a', text: 'v2' });
    state = tabsReducer(state, { type: 'saved', id: 'a', written: 'v1' });
    expect(state.tabs[0]).toMatchObject({ content: 'v2', savedContent: 'v1' });
  });

  it('applies a save result to the tab it was started for, even when another is active now', () => {
    const state: TabsState = { tabs: [tab('a', 'text', undefined, ''), tab('b')], activeId: 'b' };
    const next = tabsReducer(state, { type: 'saved', id: 'a', written: 'text', path: '/d/new.md' });
    expect(next.tabs[0]).toMatchObject({ filePath: '/d/new.md', savedContent: 'text' });
    expect(next.activeId).toBe('b');
  });

  it('drops a save result for a tab that was closed meanwhile', () => {
    const state = five('a');
    expect(tabsReducer(state, { type: 'saved', id: 'gone', written: 'x' })).toBe(state);
  });
});
