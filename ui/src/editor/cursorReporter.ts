import type { EditorState, Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/** The caret as the status bar shows it: line and column counted from 1. */
export interface CursorPosition {
  line: number;
  col: number;
}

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
