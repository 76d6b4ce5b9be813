import { describe, expect, it } from 'vitest';
import { EditorSelection, EditorState } from '@codemirror/state';
import { cursorPosition } from './cursorReporter';

function stateAt(marked: string): EditorState {
  const head = marked.indexOf('|');
  return EditorState.create({ doc: marked.replace('|', ''), selection: EditorSelection.cursor(head) });
}

describe('cursorPosition', () => {
  it.each([
    ['|', { line: 1, col: 1 }],
    ['text\n|\nmore', { line: 2, col: 1 }],
    ['é|', { line: 1, col: 2 }],
    ['one\ntwo\nthre|e', { line: 3, col: 5 }],
    // Columns count UTF-16 code units, so a character outside the BMP counts two.
    ['😀|', { line: 1, col: 3 }],
  ])('reports %j as %j', (marked, expected) => {
    expect(cursorPosition(stateAt(marked))).toEqual(expected);
  });

  it('follows the head of the main selection, not its anchor', () => {
    const state = EditorState.create({ doc: 'first\nsecond', selection: EditorSelection.range(8, 2) });
    expect(cursorPosition(state)).toEqual({ line: 1, col: 3 });
  });
});
