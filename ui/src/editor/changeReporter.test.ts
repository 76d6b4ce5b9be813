import { afterEach, describe, expect, it, vi } from 'vitest';
import { EditorState, type TransactionSpec } from '@codemirror/state';
import { ChangeReports, applyChanges, changedStretch, textFromOutside } from './changeReporter';

const start = 'first line\nsecond line\nthird';

interface Change {
  from: number;
  to?: number;
  insert?: string;
}

describe.each(['\n', '\r\n'])('applyChanges with %j line breaks', (lineBreak) => {
  const text = start.replace(/\n/g, lineBreak);
  it.each<[string, Change | Change[]]>([
    ['a key typed in the middle', { from: 5, insert: 'x' }],
    ['a deletion at the start', { from: 0, to: 6 }],
    ['a paste of several lines at the end', { from: start.length, insert: '\nfourth\nfifth' }],
    ['several ranges at once', [{ from: 0, insert: '> ' }, { from: 11, insert: '> ' }, { from: 23, to: 28, insert: 'last' }]],
    ['everything replaced', { from: 0, to: start.length, insert: '' }],
  ])('gives the text of the changed document: %s', (_, changes) => {
    const state = EditorState.create({ doc: text, extensions: EditorState.lineSeparator.of(lineBreak) });
    // Positions count a line break as one, whatever it is written with; inserted breaks are the document's.
    const written = [changes].flat().map((change) => ({ ...change, insert: change.insert?.replace(/\n/g, lineBreak) }));
    const tr = state.update({ changes: written });
    expect(applyChanges(text, tr.changes, state.doc, lineBreak)).toBe(tr.state.sliceDoc());
  });
});

/** An editor state with a reporter, fed each transaction as the view would. */
function reportingEditor(doc: string, lineBreak = '\n') {
  const reports: string[] = [];
  const reporter = new ChangeReports(() => ({ report: (text) => reports.push(text), deferAbove: Infinity }));
  let state = EditorState.create({ doc, extensions: EditorState.lineSeparator.of(lineBreak) });
  return {
    reporter,
    reports,
    text: () => state.sliceDoc(),
    change(spec: TransactionSpec) {
      const tr = state.update(spec);
      const { docChanged, startState, changes } = tr;
      reporter.update({ docChanged, startState, state: tr.state, changes, transactions: [tr] });
      state = tr.state;
    },
  };
}

describe('ChangeReports', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each(['\n', '\r\n'])(
    'hands out the text of a burst of keys once, after the frame, and knows where it changed (%j)',
    async (lineBreak) => {
      vi.useFakeTimers();
      const editor = reportingEditor(start.replace(/\n/g, lineBreak), lineBreak);
      editor.change({ changes: { from: 0, insert: '#' } });
      await vi.runAllTimersAsync();
      const first = editor.text();
      for (const change of [{ from: 8, to: 12 }, { from: 3, insert: `a${lineBreak}b` }]) editor.change({ changes: change });
      expect(editor.reports).toEqual([first]);
      await vi.runAllTimersAsync();
      const second = editor.text();
      expect(editor.reports).toEqual([first, second]);
      if (lineBreak === '\n') expect(editor.reporter.editBetween(first, second)).toEqual({ head: 3, tail: first.length - 12 });
    },
  );

  it('hands out at once when flushed, and nothing more after the frame', async () => {
    vi.useFakeTimers();
    const editor = reportingEditor(start);
    editor.change({ changes: { from: 0, insert: 'x' } });
    editor.reporter.flush();
    expect(editor.reports).toEqual([editor.text()]);
    await vi.runAllTimersAsync();
    expect(editor.reports).toHaveLength(1);
  });

  it('never hands back a text from outside, and reads the next text from the document instead of patching', async () => {
    vi.useFakeTimers();
    const editor = reportingEditor('one\r\ntwo', '\r\n');
    editor.change({ changes: { from: 0, insert: 'x' } });
    editor.reporter.flush();
    // Typed, then replaced from outside before the paint: the typed text is dropped with it.
    editor.change({ changes: { from: 1, insert: 'y' } });
    editor.change({ changes: { from: 0, to: 9, insert: 'theirs\r\nlines' }, annotations: textFromOutside.of(true) });
    await vi.runAllTimersAsync();
    expect(editor.reports).toEqual(['xone\r\ntwo']);
    editor.change({ changes: { from: 0, insert: '>' } });
    editor.reporter.flush();
    expect(editor.reports[1]).toBe('>theirs\r\nlines');
    expect(editor.reporter.editBetween(editor.reports[0], editor.reports[1])).toBeUndefined();
  });
});

describe('the stretch a burst of changes touched', () => {
  it.each([
    ['one insertion', [{ from: 5, insert: 'x' }], { head: 5, tail: start.length - 5 }],
    ['a deletion', [{ from: 11, to: 18 }], { head: 11, tail: start.length - 18 }],
    ['changes far apart, composed', [{ from: 2, insert: 'ab' }, { from: 20, to: 22 }], { head: 2, tail: start.length - 20 }],
  ] as [string, Change[], { head: number; tail: number }][])('%s', (_name, burst, expected) => {
    let state = EditorState.create({ doc: start });
    let changes = state.changes([]);
    for (const change of burst) {
      const tr = state.update({ changes: change });
      changes = changes.compose(tr.changes);
      state = tr.state;
    }
    const stretch = changedStretch(changes, start.length);
    expect(stretch).toEqual(expected);
    const after = state.doc.toString();
    // The texts agree outside the stretch.
    expect(after.slice(0, stretch.head)).toBe(start.slice(0, stretch.head));
    expect(after.slice(after.length - stretch.tail)).toBe(start.slice(start.length - stretch.tail));
  });
});
