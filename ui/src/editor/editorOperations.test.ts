import { describe, expect, it } from 'vitest';
import { EditorSelection, EditorState } from '@codemirror/state';
import { history, undo } from '@codemirror/commands';
import { insertAtCursorSpec, insertPastedSpec, jumpToLineSpec } from './editorOperations';

const lines = 'zero\none\ntwo\nthree';

describe('jumpToLineSpec', () => {
  it.each([
    [0, 0],
    [2, 9],
    [3, 13],
    // Past the end: the start of the last line.
    [4, 13],
    [1000, 13],
  ])('line index %i puts a single cursor at offset %i', (lineIndex, offset) => {
    const state = EditorState.create({ doc: lines, selection: EditorSelection.range(1, 6) });
    const next = state.update(jumpToLineSpec(state, lineIndex)).state;
    expect(next.selection.ranges).toHaveLength(1);
    expect(next.selection.main.empty).toBe(true);
    expect(next.selection.main.head).toBe(offset);
  });

  it('collapses a multiple selection to one cursor', () => {
    const state = EditorState.create({
      doc: lines,
      selection: EditorSelection.create([EditorSelection.cursor(1), EditorSelection.cursor(7)]),
      extensions: EditorState.allowMultipleSelections.of(true),
    });
    expect(state.update(jumpToLineSpec(state, 1)).state.selection.ranges).toEqual([EditorSelection.cursor(5)]);
  });

  it('works on an empty document', () => {
    const state = EditorState.create({ doc: '' });
    expect(state.update(jumpToLineSpec(state, 5)).state.selection.main.head).toBe(0);
  });
});

/** Applies the insert to a document whose selection is marked with "[" and "]" (or "|" for a cursor). */
function insert(marked: string, text: string, cursorOffset?: number): string {
  const cursor = marked.indexOf('|');
  const from = cursor >= 0 ? cursor : marked.indexOf('[');
  const to = cursor >= 0 ? cursor : marked.indexOf(']') - 1;
  const state = EditorState.create({ doc: marked.replace(/[|[\]]/g, ''), selection: EditorSelection.range(from, to) });
  const next = state.update(insertAtCursorSpec(state, text, cursorOffset)).state;
  const head = next.selection.main.head;
  expect(next.selection.main.empty).toBe(true);
  return next.doc.sliceString(0, head) + '|' + next.doc.sliceString(head);
}

describe('insertAtCursorSpec', () => {
  it.each([
    ['plain insertion', 'ab|cd', 'XY', undefined, 'abXY|cd'],
    ['over a selection', 'a[xyz]b', 'abc', 0, 'aabc|b'],
    ['offset counted back from the end', 'a[xyz]b', 'abc', 1, 'aab|cb'],
    ['selection made backwards', 'q[wer]t', '!', 0, 'q!|t'],
    ['offset equal to the length', '|', '**bold**', 8, '|**bold**'],
    ['offset past the start stays inside the text', 'ab|', 'xy', 5, 'ab|xy'],
    ['negative offset stays inside the text', 'ab|c', 'xy', -3, 'abxy|c'],
  ])('%s', (_name, marked, text, offset, expected) => {
    expect(insert(marked, text, offset)).toBe(expected);
  });

  it('is one undo step', () => {
    let state = EditorState.create({ doc: 'keep [this] text', extensions: history() });
    state = state.update({ selection: EditorSelection.range(5, 11) }).state;
    state = state.update(insertAtCursorSpec(state, 'new\nlines', 2)).state;
    expect(state.doc.toString()).toBe('keep new\nlines text');
    undo({ state, dispatch: (tr) => (state = tr.state) });
    expect(state.doc.toString()).toBe('keep [this] text');
  });
});

describe('insertPastedSpec', () => {
  const picture = '![](assets/shot.png)';

  it.each([
    ['at the cursor', 'ab|cd', undefined, `ab${picture}|cd`],
    ['over a selection', 'a[xyz]b', undefined, `a${picture}|b`],
    ['at a drop point, not the cursor', '|abcd', 2, `ab${picture}|cd`],
    ['at a drop point past the end', 'ab|', 99, `ab${picture}|`],
  ])('%s', (_name, marked, at, expected) => {
    const cursor = marked.indexOf('|');
    const from = cursor >= 0 ? cursor : marked.indexOf('[');
    const to = cursor >= 0 ? cursor : marked.indexOf(']') - 1;
    const state = EditorState.create({ doc: marked.replace(/[|[\]]/g, ''), selection: EditorSelection.range(from, to) });
    const next = state.update(insertPastedSpec(state, picture, at)).state;
    const head = next.selection.main.head;
    expect(next.doc.sliceString(0, head) + '|' + next.doc.sliceString(head)).toBe(expected);
  });

  it('is one undo step that typing around it does not join', () => {
    let state = EditorState.create({ doc: '', extensions: history() });
    const type = (text: string) => {
      const end = state.doc.length;
      state = state.update({ changes: { from: end, insert: text }, selection: { anchor: end + text.length }, userEvent: 'input.type' }).state;
    };
    const dispatch = (tr: { state: EditorState }) => (state = tr.state);
    type('typed ');
    state = state.update(insertPastedSpec(state, `${picture}\n${picture}`)).state;
    type(' more');
    undo({ state, dispatch });
    expect(state.doc.toString()).toBe(`typed ${picture}\n${picture}`);
    undo({ state, dispatch });
    expect(state.doc.toString()).toBe('typed ');
  });
});
