import type { EditorState, TransactionSpec } from '@codemirror/state';
import { externalValue, isOldEcho, type ChangeMemo } from './changeReporter';

/** A `value` that arrives this soon after typing may be stale and waits for typing to pause. */
export const typingGuardMs = 200;

/** The part of an editor view the sync needs. */
export interface SyncTarget {
  readonly state: EditorState;
  dispatch(transaction: TransactionSpec): void;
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
    changes: { from: 0, to: target.state.doc.length, insert: value },
    annotations: externalValue.of(true),
  });
  return 0;
}
