import { describe, expect, it } from 'vitest';
import { EditorState, type Transaction, type TransactionSpec } from '@codemirror/state';
import { externalValue, noteReported, type ChangeMemo } from './changeReporter';
import { syncValue, typingGuardMs } from './valueSync';

/** An editor stand-in that records what was dispatched. */
function editor(doc: string) {
  const target = {
    state: EditorState.create({ doc }),
    dispatched: [] as Transaction[],
    dispatch(transaction: TransactionSpec) {
      const tr = target.state.update(transaction);
      target.dispatched.push(tr);
      target.state = tr.state;
    },
  };
  return target;
}

describe('syncValue', () => {
  it('ignores the text the editor itself reported, without looking at the document', () => {
    const reported = 'typed text';
    const target = editor('the document has moved on');
    const memo: ChangeMemo = { lastReported: reported, lastLocalChangeAt: 1000 };
    expect(syncValue(target, reported, memo, 1001)).toBe(0);
    expect(target.dispatched).toEqual([]);
  });

  it('replaces the whole text with a new value, marked so it is not reported back', () => {
    const target = editor('old text');
    const memo: ChangeMemo = { lastReported: 'old text', lastLocalChangeAt: -Infinity };
    expect(syncValue(target, 'new', memo, 5000)).toBe(0);
    expect(target.state.doc.toString()).toBe('new');
    expect(target.dispatched).toHaveLength(1);
    expect(target.dispatched[0].annotation(externalValue)).toBe(true);
  });

  it.each([
    [0, typingGuardMs],
    [150, typingGuardMs - 150],
    [typingGuardMs - 1, 1],
  ])('holds a value back %i ms after typing until the guard has passed', (since, wait) => {
    const target = editor('typed');
    const memo: ChangeMemo = { lastReported: 'typed', lastLocalChangeAt: 1000 };
    expect(syncValue(target, 'stale', memo, 1000 + since)).toBe(wait);
    expect(target.state.doc.toString()).toBe('typed');
  });

  it('after waiting, replaces only if the texts still differ', () => {
    const target = editor('abc');
    const memo: ChangeMemo = { lastReported: 'ab', lastLocalChangeAt: 1000 };
    expect(syncValue(target, 'abc', memo, 1000 + typingGuardMs)).toBe(0);
    expect(target.dispatched).toEqual([]);
    expect(syncValue(target, 'xyz', memo, 1000 + typingGuardMs)).toBe(0);
    expect(target.state.doc.toString()).toBe('xyz');
  });

  it('after an outside replacement, a return to the last reported text is applied too', () => {
    const target = editor('mine');
    const memo: ChangeMemo = { lastReported: 'mine', lastLocalChangeAt: -Infinity };
    syncValue(target, 'theirs', memo, 0);
    syncValue(target, 'mine', memo, 0);
    expect(target.state.doc.toString()).toBe('mine');
  });

  it.each([
    ['an edit above the cursor keeps its line', 'a\nb\nc|ursor line\nd', 'a\nb was edited\nc|ursor line\nd', 3],
    ['an edit below the cursor keeps its line', 'a\nb|c\nd', 'a\nb|c\nd and more', 2],
    ['lines removed above keep the line number', 'a\nb\nc\nd|d', 'd|d', 1],
    ['a shorter line keeps the column as near as it can', 'one\ntwo lon|g', 'one\ntw|', 2],
    ['the line gone puts the cursor on the last line', 'a\nb\nc|', 'a|', 1],
  ])('%s', (_name, before, after, expectedLine) => {
    const at = before.indexOf('|');
    const target = editor(before.replace('|', ''));
    target.state = target.state.update({ selection: { anchor: at } }).state;
    const memo: ChangeMemo = { lastReported: target.state.doc.toString(), lastLocalChangeAt: -Infinity };
    syncValue(target, after.replace('|', ''), memo, 0);
    const head = target.state.selection.main.head;
    expect(target.state.doc.lineAt(head).number).toBe(expectedLine);
    expect(head).toBe(after.indexOf('|'));
  });

  it('changes only the stretch that differs, in one undoable step, in the document\'s own line breaks', () => {
    const target = editor('keep\nold middle\nkeep');
    const memo: ChangeMemo = { lastReported: 'keep\nold middle\nkeep', lastLocalChangeAt: -Infinity };
    syncValue(target, 'keep\r\nnew middle\r\nkeep', memo, 0);
    expect(target.state.doc.toString()).toBe('keep\nnew middle\nkeep');
    const touched: [number, number][] = [];
    target.dispatched[0].changes.iterChanges((from, to) => touched.push([from, to]));
    expect(touched).toEqual([[5, 8]]);
  });

  it('never takes back an earlier text of its own that the host hands in late, however long after typing', () => {
    // Keys "a", "b", "c" reported one after another; the host's renders lag,
    // so "ab" comes in after "abc" was reported and typing has rested.
    const target = editor('abc');
    const memo: ChangeMemo = { lastReported: 'x', lastLocalChangeAt: 1000 };
    for (const text of ['a', 'ab', 'abc']) noteReported(memo, text);
    expect(syncValue(target, 'ab', memo, 1000 + 10 * typingGuardMs)).toBe(0);
    expect(target.state.doc.toString()).toBe('abc');
    expect(target.dispatched).toEqual([]);
    // The latest report's echo follows; a text from elsewhere is still taken after that.
    expect(syncValue(target, 'abc', memo, 1000 + 10 * typingGuardMs)).toBe(0);
    expect(syncValue(target, 'ab', memo, 1000 + 10 * typingGuardMs)).toBe(0);
    expect(target.state.doc.toString()).toBe('ab');
  });

  it('keeps the length check from hiding a same-length difference', () => {
    const target = editor('abcd');
    const memo: ChangeMemo = { lastReported: 'abcd', lastLocalChangeAt: -Infinity };
    syncValue(target, 'abce', memo, 0);
    expect(target.state.doc.toString()).toBe('abce');
  });
});
