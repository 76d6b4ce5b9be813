import type { EditorState, Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import type { CursorPosition } from './EditorPane';

/** Line and column of the main cursor, both from 1; columns count UTF-16 code units. */
export function cursorPosition(state: EditorState): CursorPosition {
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  return { line: line.number, col: head - line.from + 1 };
}

/**
 * Reports the cursor after every change or cursor movement. Nothing is reported
 * when the editor is created; the first report follows the first update.
 */
export function cursorReporter(report: (cursor: CursorPosition) => void): Extension {
  return EditorView.updateListener.of((update) => {
    if (update.docChanged || update.selectionSet) report(cursorPosition(update.state));
  });
}
