import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Text } from '@codemirror/state';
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

  it('counts a short text at once, for a new query and after each change', () => {
    const c = counter();
    c.count(doc('banana'), { ...plain, search: 'a' });
    c.changed(doc('bananas and a'));
    c.count(doc('bananas and a'), { ...plain, search: 'an' });
    expect(shown).toEqual([3, 5, 3]);
  });

  it('counts a long text in slices, reaching the one-go figure', async () => {
    const text = long('banana\nand a line\n');
    for (const query of [{ ...plain, search: 'a' }, { ...plain, search: 'a|', regexp: true }, { ...plain, search: 'an\\na', regexp: true }]) {
      shown = [];
      const c = counter();
      c.count(text, query);
      expect(shown).toEqual([]);
      await vi.runAllTimersAsync();
      expect(shown).toEqual([countMatches(text.toString(), query)]);
    }
  });

  it('counts a long text only once changes rest', async () => {
    const c = counter();
    const query = { ...plain, search: 'x' };
    c.count(long('x...'), query);
    await vi.runAllTimersAsync();
    shown = [];
    c.changed(long('xx..'));
    await vi.advanceTimersByTimeAsync(100);
    c.changed(long('xxx.'));
    await vi.advanceTimersByTimeAsync(100);
    expect(shown).toEqual([]);
    await vi.runAllTimersAsync();
    expect(shown).toEqual([countMatches(long('xxx.').toString(), query)]);
  });

  it('never shows a count of an older text once a newer one is under way', async () => {
    const c = counter();
    const query = { ...plain, search: 'x' };
    c.count(long('x...'), query);
    // A slice or two of the first count, then the text changes and typing rests.
    await vi.advanceTimersByTimeAsync(0);
    c.changed(long('xx..'));
    await vi.runAllTimersAsync();
    expect(shown).toEqual([countMatches(long('xx..').toString(), query)]);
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
