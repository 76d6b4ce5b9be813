import { Annotation, type ChangeSet, type Extension, type Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { logEdit, type TextEdit } from './editLog';
import { dropReport, reportAfterPaint } from './reportAfterPaint';

/** Marks the transaction that replaced the text with a new `value` from outside. */
export const externalValue = Annotation.define<boolean>();

/** What the change reporter last did, shared with the `value` sync. */
export interface ChangeMemo {
  /** The text last handed out or taken in, so an echo of it can be recognised without comparing. */
  lastReported: string;
  /** `performance.now()` of the last change made inside the editor. */
  lastLocalChangeAt: number;
  /** The document `lastReported` is exactly the text of, when the reporter made it. */
  reportedDoc?: Text;
  /**
   * Texts handed out before `lastReported` whose echo has not come back yet,
   * oldest first. The host may hand one of them in after newer text was
   * reported (its renders lag behind the keys); it is then known as old text.
   */
  unechoed?: string[];
}

/** More reports than this waiting for their echo means the host lost some; the oldest are forgotten. */
const MAX_UNECHOED = 64;

/** Notes `text` as handed out. */
export function noteReported(memo: ChangeMemo, text: string): void {
  const unechoed = (memo.unechoed ??= []);
  unechoed.push(memo.lastReported);
  if (unechoed.length > MAX_UNECHOED) unechoed.shift();
  memo.lastReported = text;
}

/**
 * Whether `value` is an echo of text handed out before the last report; the
 * echoes up to it are then forgotten, since the host's texts come back in the
 * order they were handed out. An echo of the last report forgets them all.
 */
export function isOldEcho(memo: ChangeMemo, value: string): boolean {
  const unechoed = memo.unechoed;
  if (!unechoed?.length) return false;
  const at = unechoed.lastIndexOf(value);
  if (at < 0) return false;
  unechoed.splice(0, at + 1);
  return true;
}

/**
 * The text of the document after `changes`, given `before`, the exact text of
 * `startDoc` written with `lineBreak`. Copying the untouched stretches of that
 * string is a few block copies; rebuilding the string from the document's
 * lines costs one piece per line, which in a large document is felt on every key.
 */
export function applyChanges(before: string, changes: ChangeSet, startDoc: Text, lineBreak = '\n'): string {
  // The document counts a line break as one position, whatever it is written with.
  const extra = lineBreak.length - 1;
  const offset = extra === 0 ? (pos: number) => pos : (pos: number) => pos + extra * (startDoc.lineAt(pos).number - 1);
  const parts: string[] = [];
  let at = 0;
  changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    const from = offset(fromA);
    parts.push(before.slice(at, from), inserted.sliceString(0, inserted.length, lineBreak));
    at = offset(toA);
  });
  parts.push(before.slice(at));
  return parts.join('');
}

/** The whole text after a change made inside the editor, from the last report when it is known to match. */
export function textAfter(memo: ChangeMemo, startDoc: Text, doc: Text, changes: ChangeSet, lineBreak = '\n'): string {
  return memo.reportedDoc === startDoc
    ? applyChanges(memo.lastReported, changes, startDoc, lineBreak)
    : doc.sliceString(0, doc.length, lineBreak);
}

/** The characters at the start and at the end of the text that `changes` leave alone. */
export function changedStretch(changes: ChangeSet, length: number): TextEdit {
  let head = length;
  let end = 0;
  changes.iterChangedRanges((fromA, toA) => {
    head = Math.min(head, fromA);
    end = Math.max(end, toA);
  });
  return { head, tail: length - end };
}

/** Above this many characters, making the text string is felt on a keystroke, so it also waits for a pause in typing. */
export const DEFER_REPORT_ABOVE = 250_000;

/**
 * Hands the whole text out after changes made inside the editor; a
 * replacement that came in through `value` is not echoed back. The text is
 * made once the keystroke's frame is painted, one report for all the keys of
 * that frame, so what follows a report (the workspace, the preview, the
 * counts) never holds up the key's own frame. For a large document, while keys
 * keep coming, the report also waits for a pause in typing (or half a second).
 * `flushReports` makes it at once for anyone about to read the text (a save,
 * a close, a tab switch).
 */
export function changeReporter(
  memo: ChangeMemo,
  report: (text: string) => void,
  deferAbove = DEFER_REPORT_ABOVE,
): Extension {
  let pending: { startDoc: Text; changes: ChangeSet; doc: Text; lineBreak: string } | undefined;
  const flush = () => {
    if (!pending) return;
    const { startDoc, changes, doc, lineBreak } = pending;
    pending = undefined;
    const before = memo.lastReported;
    const patched = memo.reportedDoc === startDoc;
    noteReported(memo, textAfter(memo, startDoc, doc, changes, lineBreak));
    memo.reportedDoc = doc;
    // Where the new text differs is known here for free; readers of long
    // texts (the outline) then redo only that stretch. Positions in the
    // document are positions in the string only with one-character line breaks.
    if (patched && lineBreak.length === 1) logEdit(before, memo.lastReported, changedStretch(changes, startDoc.length));
    report(memo.lastReported);
  };
  return EditorView.updateListener.of((update) => {
    if (!update.docChanged) return;
    if (update.transactions.some((tr) => tr.annotation(externalValue))) {
      // The new `value` replaces whatever was waiting to be reported. It may
      // hold line breaks the document normalised, so it is no base to patch.
      pending = undefined;
      dropReport(flush);
      memo.reportedDoc = undefined;
      return;
    }
    memo.lastLocalChangeAt = performance.now();
    pending = pending
      ? { ...pending, changes: pending.changes.compose(update.changes), doc: update.state.doc }
      : {
          startDoc: update.startState.doc,
          changes: update.changes,
          doc: update.state.doc,
          lineBreak: update.state.lineBreak,
        };
    reportAfterPaint(flush, update.state.doc.length > deferAbove);
  });
}
