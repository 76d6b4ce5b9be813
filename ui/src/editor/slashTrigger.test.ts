import { describe, expect, it } from 'vitest';
import { EditorSelection, EditorState } from '@codemirror/state';
import { closedSlashTrigger, matchSlashTrigger, nextSlashTrigger, slashTriggerAt, type SlashTriggerState } from './slashTrigger';

describe('matchSlashTrigger', () => {
  it.each([
    ['/', { offset: 0, query: '' }],
    ['/h1', { offset: 0, query: 'h1' }],
    ['x /q', { offset: 2, query: 'q' }],
    ['word\t/tab', { offset: 5, query: 'tab' }],
    ['a / b /snake_case9', { offset: 6, query: 'snake_case9' }],
    ['  /', { offset: 2, query: '' }],
  ])('opens for %j', (text, expected) => {
    expect(matchSlashTrigger(text)).toEqual(expected);
  });

  it.each([
    ['a/', 'a slash right after a letter'],
    ['word/h', 'a slash inside a word'],
    ['/h1 ', 'a space after the letters'],
    ['/h-', 'a "-" after the letters'],
    ['/é', 'a letter outside the basic Latin word characters'],
    ['//', 'a second slash'],
    ['', 'an empty line'],
  ])('stays closed for %j (%s)', (text) => {
    expect(matchSlashTrigger(text)).toBeNull();
  });
});

/** A document with the cursor where "|" stands. */
function stateAt(marked: string): EditorState {
  const head = marked.indexOf('|');
  return EditorState.create({ doc: marked.replace('|', ''), selection: EditorSelection.cursor(head) });
}

describe('slashTriggerAt', () => {
  it.each([
    ['first line\n/he|', { start: 11, query: 'he', head: 14 }],
    ['intro\nsay /q|', { start: 10, query: 'q', head: 12 }],
    // Only the text before the cursor counts; what follows on the line is left alone.
    ['/ta|ble rest', { start: 0, query: 'ta', head: 3 }],
  ])('finds the trigger in %j', (marked, expected) => {
    expect(slashTriggerAt(stateAt(marked))).toEqual(expected);
  });

  it.each([
    // The previous line's trigger must not leak onto a fresh line.
    ['/h\n|'],
    ['path a/b|'],
    ['/h1 x|'],
  ])('finds none in %j', (marked) => {
    expect(slashTriggerAt(stateAt(marked))).toBeNull();
  });
});

describe('nextSlashTrigger', () => {
  const open: SlashTriggerState = { open: true, query: 'h', start: 4, position: { x: 10, y: 24 }, highlight: 0 };

  it('closes an open trigger but keeps its query, start and position', () => {
    expect(nextSlashTrigger(open, null)).toEqual({ ...open, open: false });
  });

  it('leaves a closed trigger untouched when there is still none', () => {
    expect(nextSlashTrigger(closedSlashTrigger, null)).toBe(closedSlashTrigger);
  });

  it('opens with the reported query, start and position', () => {
    const found = { query: 'h1', start: 4, position: { x: 12, y: 24 }, highlight: 0 };
    expect(nextSlashTrigger(closedSlashTrigger, found)).toEqual({ open: true, ...found });
  });

  it.each([
    ['the query', { query: 'h1', start: 4, position: { x: 10, y: 24 }, highlight: 0 }],
    ['the start', { query: 'h', start: 9, position: { x: 10, y: 24 }, highlight: 0 }],
    ['the position', { query: 'h', start: 4, position: { x: 10, y: 40 }, highlight: 0 }],
    ['the highlight', { query: 'h', start: 4, position: { x: 10, y: 24 }, highlight: 2 }],
  ])('follows a change of %s', (_what, found) => {
    expect(nextSlashTrigger(open, found)).toEqual({ open: true, ...found });
  });

  it('keeps the same state object when nothing moved, so the menu is not redrawn', () => {
    expect(nextSlashTrigger(open, { query: 'h', start: 4, position: { x: 10, y: 24 }, highlight: 0 })).toBe(open);
  });

  it('reopens a closed trigger even when the report matches its old fields', () => {
    const closed = { ...open, open: false };
    expect(nextSlashTrigger(closed, { query: 'h', start: 4, position: { x: 10, y: 24 }, highlight: 0 })).toEqual(open);
  });
});
