import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EditorState, Text, type ChangeSpec, type TransactionSpec } from '@codemirror/state';
import { countLabel, countMatches, MatchCounter, type CountQuery } from './matchCount';

const plain: CountQuery = { search: '', caseSensitive: false, wholeWord: false, regexp: false };

describe('countMatches', () => {
  it.each([
    ['banana', 'a', {}, 3],
    ['banana', 'a|', { regexp: true }, 7],
    ['cat catalog', 'cat', { wholeWord: true }, 1],
    ['cat catalog', 'cat', {}, 2],
    ['f(x) and g', '(', {}, 1],
    ['f(x) and g', '(', { regexp: true }, 0],
    ['a [b] c', '[', { regexp: true }, 0],
    ['Apple apple APPLE', 'apple', {}, 3],
    ['Apple apple APPLE', 'apple', { caseSensitive: true }, 1],
    // Every character that means something to a pattern is taken as itself.
    ['1+1 = 2? a.b $5 ^_^ {x} [y] a|b c*d e\\f', '.*+?^${}()|[]\\', {}, 0],
    ['a.b axb', 'a.b', {}, 1],
    ['$5 and $6', '$5', {}, 1],
    ['back\\slash', '\\', {}, 1],
    // Regular-expression mode ignores whole word and reads ^ and $ as the ends of the text.
    ['cat catalog', 'cat', { regexp: true, wholeWord: true }, 2],
    ['one\none\none', '^one', { regexp: true }, 1],
    ['one\none\none', 'one$', { regexp: true }, 1],
    ['x\ny', 'x\\ny', { regexp: true }, 1],
    // A plain find text's escape sequences are taken literally.
    ['x\ny', 'x\\ny', {}, 0],
    ['x\\ny', 'x\\ny', {}, 1],
    // Word boundaries are those of the basic Latin letters.
    ['café au lait', 'café', { wholeWord: true }, 0],
    ['snake_case snake', 'snake', { wholeWord: true }, 1],
    ['anything', '', {}, 0],
  ])('%j, find %j %o: %i', (text, search, options, expected) => {
    expect(countMatches(text, { ...plain, search, ...options })).toBe(expected);
  });
});

describe('countLabel', () => {
  it.each([
    ['', 0, ''],
    ['x', 0, '0 matches'],
    ['x', 1, '1 match'],
    ['x', 2, '2 matches'],
    ['x', 50_000, '50000 matches'],
  ])('find %j with %i found reads %j', (search, count, label) => {
    expect(countLabel(search, count)).toBe(label);
  });
});

describe('MatchCounter', () => {
  const longText = 1000;
  let clock = 0;
  let shown: number[] = [];

  beforeEach(() => {
    vi.useFakeTimers();
    clock = 0;
    shown = [];
  });
  afterEach(() => vi.useRealTimers());

  /** A counter whose clock moves on by one millisecond at every look, so slices stay short. */
  function counter(options = {}): MatchCounter {
    return new MatchCounter((count) => shown.push(count), {
      longText,
      restMs: 150,
      sliceMs: 3,
      chunk: 100,
      now: () => clock++,
      ...options,
    });
  }

  const doc = (text: string) => Text.of(text.split('\n'));
  const long = (text: string) => doc(text.repeat(Math.ceil((longText * 2) / text.length)));

  /** Applies `update` to `state`, telling the counter, and answers the new state. */
  function edit(c: MatchCounter, state: EditorState, update: TransactionSpec): EditorState {
    const tr = state.update(update);
    c.changed(state.doc, tr.state.doc, tr.changes);
    return tr.state;
  }

  it('counts a short text at once, for a new query and after each change', () => {
    const c = counter();
    let state = EditorState.create({ doc: 'banana' });
    c.count(state.doc, { ...plain, search: 'a' });
    state = edit(c, state, { changes: { from: 6, insert: 's and a' } });
    c.count(state.doc, { ...plain, search: 'an' });
    c.count(state.doc, { ...plain, search: 'an', regexp: true });
    state = edit(c, state, { changes: { from: 0, insert: 'an ' } });
    expect(shown).toEqual([3, 5, 3, 3, 4]);
  });

  it.each([
    ['a plain word', { search: 'a' }],
    ['a whole word', { search: 'and', wholeWord: true }],
    ['a pattern with empty matches', { search: 'a|', regexp: true }],
    ['a pattern across lines', { search: 'an\\na', regexp: true }],
  ])('counts a long text in slices to the one-go figure: %s', async (_what, options) => {
    const query = { ...plain, ...options };
    const text = long('banana\nand a line\n');
    const c = counter();
    c.count(text, query);
    expect(shown).toEqual([]);
    await vi.runAllTimersAsync();
    expect(shown).toEqual([countMatches(text.toString(), query)]);
  });

  it('follows every edit of a plain query at once by recounting the lines it touched', async () => {
    const query = { ...plain, search: 'ab', wholeWord: true };
    let state = EditorState.create({
      doc: long('ab cab ab\nabab ab.\n'),
      extensions: EditorState.allowMultipleSelections.of(true),
    });
    const c = counter();
    c.count(state.doc, query);
    await vi.runAllTimersAsync();
    const next = random(7);
    const pieces = ['ab', ' ', '\n', 'a', 'b ab ', '\nab\n', ''];
    for (let step = 0; step < 200; step++) {
      shown = [];
      const at = () => Math.floor(next() * state.doc.length);
      const one = () => {
        const from = at();
        return { from, to: Math.min(state.doc.length, from + Math.floor(next() * 4)), insert: pieces[Math.floor(next() * pieces.length)] };
      };
      const first = one();
      const changes: ChangeSpec[] = [first];
      // Now and then a second change at the end of the same line, as a second cursor makes.
      if (next() < 0.3) changes.push({ from: state.doc.lineAt(first.to).to, insert: 'ab' });
      state = edit(c, state, { changes });
      expect(shown).toEqual([countMatches(state.doc.toString(), query)]);
    }
  });

  it('counts a long text anew in slices after a change in many places, like a Replace all', async () => {
    const query = { ...plain, search: 'ab' };
    let state = EditorState.create({ doc: doc('ab ab\n'.repeat(1000)) });
    const c = counter();
    c.count(state.doc, query);
    await vi.runAllTimersAsync();
    const places = countMatches(state.doc.toString(), query);
    expect(places).toBeGreaterThan(1000);
    shown = [];
    const changes: ChangeSpec[] = [];
    for (let line = 1; line < state.doc.lines; line++) changes.push({ from: state.doc.line(line).from, to: state.doc.line(line).from + 2, insert: 'x' });
    state = edit(c, state, { changes });
    // Nothing at once: the figure comes from slices once the change rests.
    expect(shown).toEqual([]);
    await vi.runAllTimersAsync();
    expect(shown).toEqual([countMatches(state.doc.toString(), query)]);
  });

  it('counts a regular expression in a long text again only once changes rest, and never shows an older figure', async () => {
    const c = counter();
    const query = { ...plain, search: 'x+', regexp: true };
    let state = EditorState.create({ doc: long('x...\n') });
    c.count(state.doc, query);
    // A slice or two of the first count, then the text changes.
    await vi.advanceTimersByTimeAsync(0);
    state = edit(c, state, { changes: { from: 2, insert: 'x' } });
    await vi.advanceTimersByTimeAsync(100);
    state = edit(c, state, { changes: { from: 2, insert: '.' } });
    await vi.advanceTimersByTimeAsync(100);
    expect(shown).toEqual([]);
    await vi.runAllTimersAsync();
    expect(shown).toEqual([countMatches(state.doc.toString(), query)]);
  });

  it('shows 0 for an empty find text, an invalid pattern or no editor, and stops counting when disposed', async () => {
    const c = counter();
    c.count(doc('banana'), plain);
    c.count(doc('banana'), { ...plain, search: '(', regexp: true });
    c.count(null, { ...plain, search: 'a' });
    expect(shown).toEqual([0, 0, 0]);
    c.count(long('banana'), { ...plain, search: 'a' });
    c.dispose();
    await vi.runAllTimersAsync();
    expect(shown).toEqual([0, 0, 0]);
  });
});

/** A small deterministic generator so failures can be replayed. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    return state / 0x80000000;
  };
}
