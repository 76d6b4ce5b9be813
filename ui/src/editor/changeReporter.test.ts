import { describe, expect, it } from 'vitest';
import { EditorState } from '@codemirror/state';
import { applyChanges, changedStretch, textAfter, type ChangeMemo } from './changeReporter';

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

describe('textAfter', () => {
  it('patches the last report only when it is the text of the document changed', () => {
    let state = EditorState.create({ doc: start });
    const memo: ChangeMemo = { lastReported: start, lastLocalChangeAt: 0 };
    for (const insert of ['a', 'b\n', 'c']) {
      const tr = state.update({ changes: { from: 3, insert } });
      memo.lastReported = textAfter(memo, state.doc, tr.state.doc, tr.changes);
      memo.reportedDoc = tr.state.doc;
      state = tr.state;
      expect(memo.lastReported).toBe(state.doc.toString());
    }

    // A report of CRLF text is not the document's own text: the document is read instead.
    const crlf = EditorState.create({ doc: 'one\r\ntwo' });
    const tr = crlf.update({ changes: { from: 0, insert: '0' } });
    const stale: ChangeMemo = { lastReported: 'one\r\ntwo', lastLocalChangeAt: 0, reportedDoc: state.doc };
    expect(textAfter(stale, crlf.doc, tr.state.doc, tr.changes)).toBe('0one\ntwo');
  });
});

describe('a burst of changes reported at once', () => {
  it('patches the last report with the changes composed', () => {
    let state = EditorState.create({ doc: start });
    const memo: ChangeMemo = { lastReported: start, lastLocalChangeAt: 0, reportedDoc: state.doc };
    const first = state.doc;
    let changes = state.changes([]);
    for (const change of [{ from: 0, insert: '# ' }, { from: 8, to: 12 }, { from: 3, insert: 'a\nb' }]) {
      const tr = state.update({ changes: change });
      changes = changes.compose(tr.changes);
      state = tr.state;
    }
    expect(textAfter(memo, first, state.doc, changes)).toBe(state.doc.toString());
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
