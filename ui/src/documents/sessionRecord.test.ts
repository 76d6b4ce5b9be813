import { describe, expect, it } from 'vitest';
import { parseSession, sessionOf, unopenedMessage, type EditorPlace } from './sessionRecord';
import { makeTab, type TabsState } from './workspaceState';

describe('parseSession', () => {
  it.each<[string, unknown, ReturnType<typeof parseSession>]>([
    ['nothing kept', null, null],
    ['no tabs', { tabs: [], active: 0 }, null],
    ['tabs not a list', { tabs: 'a.md' }, null],
    [
      'a whole record',
      { tabs: [{ path: '/a.md', cursor: 3, top: 10 }, { path: '/b.md', cursor: 0, top: 0 }], active: 1 },
      { tabs: [{ path: '/a.md', cursor: 3, top: 10 }, { path: '/b.md', cursor: 0, top: 0 }], active: 1 },
    ],
    [
      'the active tab found again past a dropped entry',
      { tabs: [{ cursor: 1 }, null, { path: '/c.md', cursor: -2, top: 1.5 }], active: 2 },
      { tabs: [{ path: '/c.md', cursor: 0, top: 0 }], active: 0 },
    ],
    ['an active index pointing nowhere', { tabs: [{ path: '/a.md' }, { path: '/b.md' }], active: 9 }, {
      tabs: [{ path: '/a.md', cursor: 0, top: 0 }, { path: '/b.md', cursor: 0, top: 0 }],
      active: 0,
    }],
  ])('%s', (_name, stored, expected) => {
    expect(parseSession(stored)).toEqual(expected);
  });
});

describe('sessionOf', () => {
  const a = makeTab('A', '/a.md');
  const untitled = makeTab('draft');
  const b = makeTab('B', '/b.md');
  const places = new Map<string, EditorPlace>([[b.id, { cursor: 1, top: 0 }]]);

  it.each<[string, TabsState, number]>([
    ['a titled tab shown', { tabs: [a, untitled, b], activeId: b.id }, 1],
    ['an untitled tab shown after a titled one', { tabs: [a, untitled, b], activeId: untitled.id }, 0],
    ['an untitled tab shown first', { tabs: [untitled, a, b], activeId: untitled.id }, 0],
  ])('keeps the titled tabs in order with their places: %s', (_name, state, active) => {
    expect(sessionOf(state, places)).toEqual({
      tabs: [
        { path: '/a.md', cursor: 0, top: 0 },
        { path: '/b.md', cursor: 1, top: 0 },
      ],
      active,
    });
  });
});

it.each([
  [1, '1 document from last time could not be opened'],
  [3, '3 documents from last time could not be opened'],
])('the toast for %i unopened documents', (count, text) => {
  expect(unopenedMessage(count)).toBe(text);
});
