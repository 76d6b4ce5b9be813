import { EditorState } from '@codemirror/state';
import { undo, history } from '@codemirror/commands';
import { describe, expect, it } from 'vitest';
import { documentLineBreak } from './documentLineBreak';

const crlf = 'first\r\nsecond\r\n';

function editorOf(doc: string) {
  let state = EditorState.create({ doc, extensions: [documentLineBreak('\r\n'), history()] });
  return {
    get text() {
      return state.sliceDoc();
    },
    get lines() {
      return state.doc.lines;
    },
    change(from: number, insert: string) {
      state = state.update({ changes: { from, insert }, userEvent: 'input' }).state;
    },
    undo() {
      undo({ state, dispatch: (tr) => (state = tr.state) });
    },
  };
}

describe('a CRLF document in the editor', () => {
  it('writes its own line breaks back, and an edit undone gives the very text it opened with', () => {
    const editor = editorOf(crlf);
    expect(editor.lines).toBe(3);
    expect(editor.text).toBe(crlf);
    editor.change(5, '!\n');
    expect(editor.text).toBe('first!\r\n\r\nsecond\r\n');
    editor.undo();
    expect(editor.text).toBe(crlf);
  });

  it.each([
    ['LF', 'a\nb'],
    ['CR', 'a\rb'],
    ['CRLF', 'a\r\nb'],
    ['several kinds', 'a\nb\rc\r\nd'],
  ])('takes inserted text with %s breaks as lines of its own', (_, insert) => {
    const editor = editorOf(crlf);
    editor.change(0, insert);
    const lines = insert.split(/\r\n?|\n/).length - 1;
    expect(editor.lines).toBe(3 + lines);
    expect(editor.text.replace(/\r\n/g, '')).not.toMatch(/[\r\n]/);
  });
});
