// Why the text goes out this way: the workspace needs the editor's text as a
// string (dirty marks, counts, the outline, the preview, saves), but the
// editor holds it as a tree of lines. Making the string from the lines of the
// 1 MB benchmark document (e2e/bench/docs.mjs, 45,730 lines) takes about
// 15 ms in Node, a whole frame, on every key; patching the string handed out
// last (applyChanges) takes a third of that, and does not grow with the line
// count. Even so the string is made once per painted frame rather than per
// key (reportAfterPaint.ts), and past DEFER_REPORT_ABOVE characters only when
// typing pauses, so it stays out of the keystroke's frame that
// e2e/bench/typing.mjs times against the bare editor. The editor knows where
// each new string differs from the last, and keeps that (editLog.ts), so the
// outline rescans only the changed stretch of a long text.

import { Annotation, Facet, type ChangeSet, type Extension, type Text, type Transaction } from '@codemirror/state';
import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';
import { EditLog, type TextEdit } from './editLog';
import { PaintedReport } from './reportAfterPaint';

/**
 * Marks a change whose text came from outside the editor (a file reloaded
 * from disk): whoever put it in has it already, so it is not handed back.
 */
export const textFromOutside = Annotation.define<boolean>();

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

interface ReportTarget {
  report: (text: string) => void;
  deferAbove: number;
}

const reportTarget = Facet.define<ReportTarget, ReportTarget | undefined>({ combine: (targets) => targets[0] });

/** The part of a view update the reports read. */
export type ChangeUpdate = Pick<ViewUpdate, 'docChanged' | 'startState' | 'state' | 'changes'> & {
  readonly transactions: readonly Transaction[];
};

interface Pending {
  startDoc: Text;
  changes: ChangeSet;
  doc: Text;
  lineBreak: string;
}

/**
 * What one editor handed out last and what waits to be handed out. A
 * report runs once the keystroke's frame is painted, one for all the keys of
 * that frame; for a large document, while keys keep coming, it also waits
 * for a pause in typing (or half a second).
 */
export class ChangeReports {
  /** The text last handed out and the document it is exactly the text of; unknown at first and after a text from outside. */
  private reported: { text: string; doc: Text } | undefined;
  private pending: Pending | undefined;
  private readonly edits = new EditLog();
  private readonly painted = new PaintedReport(() => this.handOut());

  constructor(private readonly target: () => ReportTarget | undefined) {}

  update(update: ChangeUpdate): void {
    if (!update.docChanged) return;
    if (update.transactions.some((tr) => tr.annotation(textFromOutside))) {
      // The new text replaces whatever was waiting. It may hold line breaks
      // the document normalised, so it is no base to patch either.
      this.pending = undefined;
      this.painted.drop();
      this.reported = undefined;
      return;
    }
    const { state } = update;
    this.pending = this.pending
      ? { ...this.pending, changes: this.pending.changes.compose(update.changes), doc: state.doc }
      : { startDoc: update.startState.doc, changes: update.changes, doc: state.doc, lineBreak: state.lineBreak };
    this.painted.request(state.doc.length > (this.target()?.deferAbove ?? DEFER_REPORT_ABOVE));
  }

  /** Hands out at once the text still waiting for the paint. */
  flush(): void {
    this.painted.flush();
  }

  private handOut(): void {
    const pending = this.pending;
    if (!pending) return;
    this.pending = undefined;
    const { startDoc, changes, doc, lineBreak } = pending;
    const before = this.reported?.doc === startDoc ? this.reported.text : undefined;
    const text =
      before === undefined ? doc.sliceString(0, doc.length, lineBreak) : applyChanges(before, changes, startDoc, lineBreak);
    // Where the new text differs is known here for free. Positions in the
    // document are positions in the string only with one-character line breaks.
    if (before !== undefined && lineBreak.length === 1) this.edits.add(before, text, changedStretch(changes, startDoc.length));
    this.reported = { text, doc };
    this.target()?.report(text);
  }

  /** How `after`, handed out by this editor, differs from `before`, handed out earlier; undefined when not known. */
  editBetween(before: string, after: string): TextEdit | undefined {
    return this.edits.between(before, after);
  }
}

const reporter = ViewPlugin.define((view) => {
  const reports = new ChangeReports(() => view.state.facet(reportTarget));
  return {
    reports,
    update: (update: ViewUpdate) => reports.update(update),
    // Text typed just before the editor goes (its pane hidden, say) is still handed out.
    destroy: () => reports.flush(),
  };
});

/**
 * Hands the whole text to `report` after changes made inside the editor,
 * once the keystroke's frame is painted (see `ChangeReports`). A text put in
 * from outside (`textFromOutside`) is not handed back.
 */
export function changeReporter(report: (text: string) => void, deferAbove = DEFER_REPORT_ABOVE): Extension {
  return [reportTarget.of({ report, deferAbove }), reporter];
}

/** Hands out at once what the view's reporter holds back, for whoever reads the text next. */
export function flushChanges(view: EditorView): void {
  view.plugin(reporter)?.reports.flush();
}

/** How `after` differs from `before`, both texts the view's editor handed out; undefined when it does not know. */
export function editBetween(view: EditorView, before: string, after: string): TextEdit | undefined {
  return view.plugin(reporter)?.reports.editBetween(before, after);
}
