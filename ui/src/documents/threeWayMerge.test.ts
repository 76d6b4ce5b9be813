import { describe, expect, it } from 'vitest';
import { compareTexts, conflictsOf, mergeTexts, mergedText, withConflictMarkers } from './threeWayMerge';

const text = (...lines: string[]) => lines.map((line) => `${line}\n`).join('');

describe('merging two versions of a text', () => {
  const base = text('# Title', '', 'one', 'two', 'three', '', 'end');

  it.each<[string, string, string, string]>([
    ['nothing changed', base, base, base],
    ['only mine changed', text('# Title', '', 'one!', 'two', 'three', '', 'end'), base, text('# Title', '', 'one!', 'two', 'three', '', 'end')],
    ['only theirs changed', base, text('# Title', '', 'one', 'two', 'three', '', 'END'), text('# Title', '', 'one', 'two', 'three', '', 'END')],
    [
      'apart: both taken',
      text('# Title!', '', 'one', 'two', 'three', '', 'end'),
      text('# Title', '', 'one', 'two', 'three', '', 'end', 'more'),
      text('# Title!', '', 'one', 'two', 'three', '', 'end', 'more'),
    ],
    ['the same change on both sides', text('# Title', '', 'uno', 'two', 'three', '', 'end'), text('# Title', '', 'uno', 'two', 'three', '', 'end'), text('# Title', '', 'uno', 'two', 'three', '', 'end')],
    ['deletion and an edit elsewhere', text('# Title', '', 'three', '', 'end'), text('# Title', '', 'one', 'two', 'three', '', 'fin'), text('# Title', '', 'three', '', 'fin')],
    ['an addition at the end without a last line break', base + 'mine', base, base + 'mine'],
  ])('%s', (_name, mine, theirs, expected) => {
    const parts = mergeTexts(base, mine, theirs);
    expect(conflictsOf(parts)).toEqual([]);
    expect(mergedText(parts)).toBe(expected);
  });

  it.each<[string, string, string, { mine: string[]; theirs: string[] }]>([
    ['the same line changed differently', text('# Title', '', 'one', 'TWO', 'three', '', 'end'), text('# Title', '', 'one', 'deux', 'three', '', 'end'), { mine: ['TWO\n'], theirs: ['deux\n'] }],
    ['an insertion touching a changed line', text('# Title', '', 'one', 'new', 'two', 'three', '', 'end'), text('# Title', '', 'one', 'zwei', 'three', '', 'end'), { mine: ['new\n', 'two\n'], theirs: ['zwei\n'] }],
    ['an edit against a deletion', text('# Title', '', 'one', 'two!', 'three', '', 'end'), text('# Title', '', 'one', 'three', '', 'end'), { mine: ['two!\n'], theirs: [] }],
  ])('%s is a conflict, with the agreed lines around it merged', (_name, mine, theirs, conflict) => {
    const parts = mergeTexts(base, mine, theirs);
    expect(conflictsOf(parts).map(({ mine, theirs }) => ({ mine, theirs }))).toEqual([conflict]);
    expect(mergedText(parts, ['mine'])).toBe(mine);
    expect(mergedText(parts, ['theirs'])).toBe(theirs);
  });

  it('takes each side chosen per conflict, keeping mine where nothing was chosen', () => {
    const mine = text('# Mine', '', 'one', 'two', 'three', '', 'mine');
    const theirs = text('# Theirs', '', 'one', 'two', 'three', '', 'theirs');
    const parts = mergeTexts(base, mine, theirs);
    expect(conflictsOf(parts)).toHaveLength(2);
    expect(mergedText(parts, ['theirs'])).toBe(text('# Theirs', '', 'one', 'two', 'three', '', 'mine'));
    expect(mergedText(parts, [undefined, 'theirs'])).toBe(text('# Mine', '', 'one', 'two', 'three', '', 'theirs'));
  });

  it('writes undecided conflicts between markers on lines of their own, in the text\'s line break', () => {
    const base = 'a\r\nb\r\nkeep\r\nc';
    const parts = mergeTexts(base, 'a\r\nB\r\nkeep\r\nc mine', 'a\r\nβ\r\nkeep\r\nc theirs');
    expect(withConflictMarkers(parts, '\r\n', ['theirs'])).toBe(
      'a\r\nβ\r\nkeep\r\n<<<<<<< Mine\r\nc mine\r\n=======\r\nc theirs\r\n>>>>>>> On disk\r\n',
    );
  });

  it('merges a text with more distinct lines than one character can number', () => {
    const lines = Array.from({ length: 70_000 }, (_, i) => `line ${i}\n`);
    const mine = lines.slice();
    const theirs = lines.slice();
    mine[10] = 'mine\n';
    theirs.splice(69_000, 1);
    const parts = mergeTexts(lines.join(''), mine.join(''), theirs.join(''));
    expect(conflictsOf(parts)).toEqual([]);
    mine.splice(69_000, 1);
    expect(mergedText(parts)).toBe(mine.join(''));
  });

  it('merges two 1 MB versions with a thousand scattered edits each', () => {
    const lines: string[] = [];
    for (let size = 0, i = 0; size < 1_000_000; i++) {
      const line = i % 4 === 3 ? '' : i % 4 === 0 ? `## Section ${i}` : `Line ${i} of the text, long enough to make a paragraph of it.`;
      lines.push(line);
      size += line.length + 1;
    }
    const mine = lines.slice();
    const theirs = lines.slice();
    const expected = lines.slice();
    for (let k = 0; k < 1000; k++) {
      const at = Math.floor(((k + 0.25) * lines.length) / 1000);
      const bt = Math.floor(((k + 0.75) * lines.length) / 1000);
      mine[at] += ' mine';
      theirs[bt] += ' theirs';
      expected[at] += ' mine';
      expected[bt] += ' theirs';
    }
    const parts = mergeTexts(lines.join('\n'), mine.join('\n'), theirs.join('\n'));
    expect(conflictsOf(parts)).toEqual([]);
    expect(mergedText(parts)).toBe(expected.join('\n'));
  }, 60_000);
});

describe('comparing two versions with no common base', () => {
  it('makes each difference a choice, and either side rebuilds its own text', () => {
    const original = text('# Note', '', 'kept', 'original', 'end');
    const copy = text('# Note', 'added', '', 'kept', 'copy', 'end');
    const parts = compareTexts(original, copy);
    expect(conflictsOf(parts).map(({ mine, theirs }) => ({ mine, theirs }))).toEqual([
      { mine: [], theirs: ['added\n'] },
      { mine: ['original\n'], theirs: ['copy\n'] },
    ]);
    expect(mergedText(parts, ['mine', 'mine'])).toBe(original);
    expect(mergedText(parts, ['theirs', 'theirs'])).toBe(copy);
    expect(conflictsOf(compareTexts(original, original))).toEqual([]);
  });
});
