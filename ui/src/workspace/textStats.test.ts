import { describe, expect, it } from 'vitest';
import { countWords, readingTime, textStats, WordCounter } from './textStats';

// The counting rule written the obvious way; the one-pass counter must agree with it.
function wordsByRemoval(text: string): number {
  const rest = text.replace(/```[\s\S]*?```/g, '').replace(/`[^`]*`/g, '').trim();
  return rest === '' ? 0 : rest.split(/\s+/).length;
}

const fence = '```';

describe('countWords', () => {
  it.each([
    ['empty text', '', 0],
    ['white space only', ' \n\t\u00a0\u3000 ', 0],
    ['only fenced code', `${fence}ts\nconst a = 1;\n${fence}\n`, 0],
    ['inline code between words', 'Hello `const x = 1` world', 2],
    ['words around a fence', `one two\n${fence}\ncode here\n${fence}\nthree`, 3],
    ['removed code joins its neighbours', 'a`x`b c', 2],
    ['an unclosed fence counts as text', `intro\n${fence}js\nlet a`, 4],
    ['an unclosed backtick counts as text', 'price `5 apples', 3],
    ['inline code may span lines', 'a `b\nc` d', 2],
    ['backticks either side of a fence pair up', `a \`b ${fence}x${fence} c\` d`, 2],
    ['four backticks open a fence', `w ${'````'}x${fence} y`, 2],
    ['Unicode spaces separate words', 'one\u00a0two\u2003three\u3000four', 4],
    ['zero-width space is not white space', 'one\u200btwo', 1],
    ['emoji and CJK count as words', '💡 Tip 日本語', 3],
  ])('%s', (_name, text, words) => {
    expect(countWords(text)).toBe(words);
    expect(countWords(text)).toBe(wordsByRemoval(text));
  });

  it('agrees with the removal rule on mixed fences, inline code and stray backticks', () => {
    const pieces = ['word', ' ', '\n', '`', fence, 'x y', '\u00a0', '``', 'z'];
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    for (let round = 0; round < 500; round++) {
      let text = '';
      for (let n = next() % 16; n > 0; n--) text += pieces[next() % pieces.length];
      expect(countWords(text), JSON.stringify(text)).toBe(wordsByRemoval(text));
    }
  });
});

describe('WordCounter in slices', () => {
  // Slices that end inside a word, inside inline code, at a fence's edge and
  // between ranges must give what one pass gives.
  const text = `alpha be\`ta ga\`mma ${fence}\nskip me\n${fence}delta  \u00a0ep\`si\nlon\` zeta ${fence}x${fence}eta \`theta`;

  it.each([1, 2, 3, 5, 7, 11, 31])('counts the same %i characters at a time', (chars) => {
    const counter = new WordCounter(text);
    let slices = 0;
    while (!counter.count(chars)) slices++;
    expect(counter.words).toBe(countWords(text));
    expect(counter.words).toBe(wordsByRemoval(text));
    // It did stop and go on.
    expect(slices).toBeGreaterThan(0);
  });

  it('is done at once on an empty text and counts nothing more when asked again', () => {
    const empty = new WordCounter('');
    expect(empty.count(1)).toBe(true);
    const counter = new WordCounter('one two');
    while (!counter.count(2));
    expect(counter.count(2)).toBe(true);
    expect(counter.words).toBe(2);
  });
});

describe('readingTime', () => {
  it.each([
    [0, '< 1 min'],
    [199, '< 1 min'],
    [200, '1 min'],
    [201, '2 min'],
    [11_999, '60 min'],
    [12_000, '1h 0m'],
    [12_001, '1h 1m'],
    [15_000, '1h 15m'],
    [23_800, '1h 59m'],
    [23_900, '2h 0m'],
    [24_000, '2h 0m'],
    [24_001, '2h 1m'],
  ])('%i words read %s', (words, shown) => {
    expect(readingTime(words)).toBe(shown);
  });
});

describe('textStats', () => {
  it('counts every UTF-16 code unit as a character, code included', () => {
    const text = `${fence}\n💡\n${fence}`;
    expect(textStats(text)).toEqual({ words: 0, chars: 10, readingTime: '< 1 min' });
  });
});
