import { isolateHistory } from '@codemirror/commands';
import type { ChangeSet, EditorState, TransactionSpec } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { textFromOutside } from './changeReporter';

/** Whether the editor holds exactly `text`, line breaks as it writes them included. */
function holds(state: EditorState, text: string): boolean {
  const { doc, lineBreak } = state;
  const length = doc.length + (doc.lines - 1) * (lineBreak.length - 1);
  return length === text.length && state.sliceDoc() === text;
}

/**
 * Replaces the text with `text` by changing only the stretch between the
 * common start and end (a file reloaded after someone else's small edit
 * keeps the rest of the document, folds and marks included), and keeps the
 * cursor on its line and column, as near as the new text allows: never past
 * the end of a text that got shorter. One change, so undo brings the old
 * text back.
 */
export function replacementSpec(state: EditorState, text: string): TransactionSpec & { changes: ChangeSet } {
  // Compared in the document's own line breaks, which `text` may not use.
  const before = state.doc.toString();
  const after = state.toText(text).toString();
  const shorter = Math.min(before.length, after.length);
  let start = 0;
  while (start < shorter && before.charCodeAt(start) === after.charCodeAt(start)) start++;
  let endBefore = before.length;
  let endAfter = after.length;
  while (endBefore > start && endAfter > start && before.charCodeAt(endBefore - 1) === after.charCodeAt(endAfter - 1)) {
    endBefore--;
    endAfter--;
  }
  const changes = state.changes({ from: start, to: endBefore, insert: after.slice(start, endAfter) });
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const doc = changes.apply(state.doc);
  const target = doc.line(Math.min(line.number, doc.lines));
  return { changes, selection: { anchor: target.from + Math.min(head - line.from, target.length) } };
}

/**
 * Puts a text from outside (the file reloaded from disk) into the editor as
 * its own undo step, keeping the view scrolled where it is. The text is not
 * handed back as a change: whoever put it in has it.
 */
export function replaceText(view: EditorView, text: string): void {
  const { state } = view;
  if (holds(state, text)) return;
  const spec = replacementSpec(state, text);
  view.dispatch({
    ...spec,
    // The snapshot names a place in the text as it was; a file shortened by
    // another program may no longer reach it, and the same lines may now
    // stand elsewhere. Effects given with a change read in the new text.
    effects: view.scrollSnapshot().map(spec.changes) ?? [],
    // Never merged with typing just before or after it.
    annotations: [textFromOutside.of(true), isolateHistory.of('full')],
  });
}
