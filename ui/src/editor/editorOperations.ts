import type { EditorState, TransactionSpec } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/**
 * A single cursor at the start of line `lineIndex` (0-based), lowered to the
 * last line when past the end, scrolled to the vertical centre.
 */
export function jumpToLineSpec(state: EditorState, lineIndex: number): TransactionSpec {
  const lineNumber = Math.min(Math.max(Math.trunc(lineIndex) + 1, 1), state.doc.lines);
  const from = state.doc.line(lineNumber).from;
  return {
    selection: { anchor: from },
    effects: EditorView.scrollIntoView(from, { y: 'center' }),
    userEvent: 'select',
  };
}

/**
 * Replaces the main selection with `text` in one change and leaves a single
 * cursor `cursorOffset` characters before the end of the inserted text. The
 * cursor is kept inside the inserted text so an out-of-range offset can't
 * throw or land in unrelated text.
 */
export function insertAtCursorSpec(state: EditorState, text: string, cursorOffset = 0): TransactionSpec {
  const { from, to } = state.selection.main;
  const back = Math.min(Math.max(cursorOffset, 0), text.length);
  return {
    changes: { from, to, insert: text },
    selection: { anchor: from + text.length - back },
    scrollIntoView: true,
    userEvent: 'input',
  };
}
