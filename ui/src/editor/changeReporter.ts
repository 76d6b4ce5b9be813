import { Annotation, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/** Marks the transaction that replaced the text with a new `value` from outside. */
export const externalValue = Annotation.define<boolean>();

/** What the change reporter last did, shared with the `value` sync. */
export interface ChangeMemo {
  /** The text last handed out or taken in, so an echo of it can be recognised without comparing. */
  lastReported: string;
  /** `performance.now()` of the last change made inside the editor. */
  lastLocalChangeAt: number;
}

/**
 * Hands the whole text out after every change made inside the editor; a
 * replacement that came in through `value` is not echoed back.
 */
export function changeReporter(memo: ChangeMemo, report: (text: string) => void): Extension {
  return EditorView.updateListener.of((update) => {
    if (!update.docChanged || update.transactions.some((tr) => tr.annotation(externalValue))) return;
    memo.lastLocalChangeAt = performance.now();
    // The one unavoidable full-text copy per change: the workspace keeps the text as a string.
    memo.lastReported = update.state.doc.toString();
    report(memo.lastReported);
  });
}
