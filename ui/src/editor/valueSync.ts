import { isolateHistory } from '@codemirror/commands';
import type { EditorState, StateEffect, TransactionSpec } from '@codemirror/state';
import { externalValue, isOldEcho, type ChangeMemo } from './changeReporter';

/** A `value` that arrives this soon after typing may be stale and waits for typing to pause. */
export const typingGuardMs = 200;

/** The part of an editor view the sync needs. */
export interface SyncTarget {
  readonly state: EditorState;
  dispatch(transaction: TransactionSpec): void;
  /** Keeps the view scrolled where it is across the change (the editor view has it). */
  scrollSnapshot?(): StateEffect<unknown>;
}

/** Whether the editor holds exactly `value`, line breaks as it writes them included. */
function sameText(state: EditorState, value: string): boolean {
  const { doc, lineBreak } = state;
  const length = doc.length + (doc.lines - 1) * (lineBreak.length - 1);
  return length === value.length && state.sliceDoc() === value;
}

/**
 * One attempt to bring the editor's text to `value` without reporting it as a
 * change. Returns how many milliseconds to wait before trying again, or 0 when
 * done. The usual case, the host handing back the very text the editor just
 * reported, is recognised by identity and costs nothing. An earlier report
 * handed back late is never taken: the editor's newer text would be lost.
 */
export function syncValue(target: SyncTarget, value: string, memo: ChangeMemo, now: number): number {
  if (value === memo.lastReported) {
    memo.unechoed = undefined;
    return 0;
  }
  if (isOldEcho(memo, value)) return 0;
  const wait = memo.lastLocalChangeAt + typingGuardMs - now;
  if (wait > 0) return wait;
  // From here on an echo of `value` is known text; otherwise a later return to
  // the last reported text would be taken for an echo and ignored.
  memo.lastReported = value;
  memo.unechoed = undefined;
  if (sameText(target.state, value)) return 0;
  target.dispatch({
    ...replacementSpec(target.state, value),
    effects: target.scrollSnapshot ? [target.scrollSnapshot()] : [],
    // Its own undo step, never merged with typing just before or after it.
    annotations: [externalValue.of(true), isolateHistory.of('full')],
  });
  return 0;
}

/**
 * Replaces the text with `value` by changing only the stretch between the
 * common start and end (a file reloaded after someone else's small edit
 * keeps the rest of the document, folds and marks included), and keeps the
 * cursor on its line and column, as near as the new text allows. One change,
 * so undo brings the old text back.
 */
export function replacementSpec(state: EditorState, value: string): TransactionSpec {
  // Compared in the document's own line breaks, which `value` may not use.
  const before = state.doc.toString();
  const after = state.toText(value).toString();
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
