import type { EditorState, TransactionSpec } from '@codemirror/state';
import { isolateHistory } from '@codemirror/commands';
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

/**
 * Puts in `text` at offset `at` (a drop point, kept within the document) or
 * in place of the main selection, with the cursor after it: one undo step of
 * its own, which typing just before or after never joins.
 */
export function insertPastedSpec(state: EditorState, text: string, at?: number): TransactionSpec {
  const { from, to } =
    at === undefined ? state.selection.main : { from: Math.min(Math.max(at, 0), state.doc.length), to: undefined };
  return {
    changes: { from, to, insert: text },
    selection: { anchor: from + text.length },
    scrollIntoView: true,
    userEvent: at === undefined ? 'input.paste' : 'input.drop',
    annotations: isolateHistory.of('full'),
  };
}
