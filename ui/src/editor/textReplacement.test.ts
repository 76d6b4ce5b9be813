import { describe, expect, it } from 'vitest';
import { isolateHistory } from '@codemirror/commands';
import { EditorState, type Transaction, type TransactionSpec } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { textFromOutside } from './changeReporter';
import { replaceText } from './textReplacement';

/** An editor view stand-in that records what was dispatched. */
function editor(marked: string) {
  const at = marked.indexOf('|');
  const target = {
    state: EditorState.create({ doc: marked.replace('|', ''), selection: { anchor: Math.max(0, at) } }),
    dispatched: [] as Transaction[],
    dispatch(transaction: TransactionSpec) {
      const tr = target.state.update(transaction);
      target.dispatched.push(tr);
      target.state = tr.state;
    },
    // The view's snapshot names the top line shown; here the cursor's line, so a
    // cursor at the end of a text that gets shorter is the worst case.
    scrollSnapshot: () => EditorView.scrollIntoView(target.state.doc.lineAt(target.state.selection.main.head).from, { y: 'start' }),
  };
  return target;
}

const replace = (target: ReturnType<typeof editor>, text: string) => replaceText(target as unknown as EditorView, text);

describe('replaceText', () => {
  it('replaces the text in one step of its own, marked so it is not handed back', () => {
    const target = editor('old text');
    replace(target, 'new');
    expect(target.state.doc.toString()).toBe('new');
    expect(target.dispatched).toHaveLength(1);
    expect(target.dispatched[0].annotation(textFromOutside)).toBe(true);
    expect(target.dispatched[0].annotation(isolateHistory)).toBe('full');
  });

  it('leaves the editor alone when it already holds the text', () => {
    const target = editor('same');
    replace(target, 'same');
    expect(target.dispatched).toEqual([]);
  });

  it('keeps the length check from hiding a same-length difference', () => {
    const target = editor('abcd');
    replace(target, 'abce');
    expect(target.state.doc.toString()).toBe('abce');
  });

  it.each([
    ['an edit above the cursor keeps its line', 'a\nb\nc|ursor line\nd', 'a\nb was edited\nc|ursor line\nd', 3],
    ['an edit below the cursor keeps its line', 'a\nb|c\nd', 'a\nb|c\nd and more', 2],
    ['lines removed above keep the line number', 'a\nb\nc\nd|d', 'd|d', 1],
    ['a shorter line keeps the column as near as it can', 'one\ntwo lon|g', 'one\ntw|', 2],
    ['the line gone puts the cursor on the last line', 'a\nb\nc|', 'a|', 1],
    ['a file shortened below the cursor keeps it inside', `${'line of the saved text\n'.repeat(26)}typed|`, 'typed| thirty bytes elsewhere', 1],
  ])('%s', (_name, before, after, expectedLine) => {
    const target = editor(before);
    replace(target, after.replace('|', ''));
    const head = target.state.selection.main.head;
    expect(target.state.doc.lineAt(head).number).toBe(expectedLine);
    expect(head).toBe(after.indexOf('|'));
  });

  it.each([
    ['shortened below it', 'a\nb\nc\n|d', 'a\n', 2],
    ['lines put above it', 'a\nb\n|c', 'new\nlines\na\nb\nc', 5],
  ])('scrolls to the same text when the file is %s, never past the end', (_name, before, after, expectedLine) => {
    const target = editor(before);
    replace(target, after);
    const [scroll] = target.dispatched[0].effects;
    const at = (scroll.value as { range: { head: number } }).range.head;
    expect(at).toBeLessThanOrEqual(target.state.doc.length);
    expect(target.state.doc.lineAt(at).number).toBe(expectedLine);
  });

  it("changes only the stretch that differs, in the document's own line breaks", () => {
    const target = editor('keep\nold middle\nkeep');
    replace(target, 'keep\r\nnew middle\r\nkeep');
    expect(target.state.doc.toString()).toBe('keep\nnew middle\nkeep');
    const touched: [number, number][] = [];
    target.dispatched[0].changes.iterChanges((from, to) => touched.push([from, to]));
    expect(touched).toEqual([[5, 8]]);
  });
});
