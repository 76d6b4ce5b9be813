const BACKTICK = 0x60; /* ` */
const FENCE = '```';

/** Word count, character count and reading time of one text. */
export interface TextStats {
  words: number;
  chars: number;
  readingTime: string;
}

// JavaScript's \s: what String.prototype.trim and split(/\s+/) treat as white space.
function isWhiteSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0xa0) return false;
  return (
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/**
 * Stretches of the text left after removing fenced code: each run from three
 * backticks to the next three, shortest first from the left. Flat list of
 * [start, end) pairs; it grows with the number of fences, not the text.
 */
function unfencedRanges(text: string): number[] {
  const ranges: number[] = [];
  let from = 0;
  for (;;) {
    const open = text.indexOf(FENCE, from);
    const close = open < 0 ? -1 : text.indexOf(FENCE, open + FENCE.length);
    if (close < 0) break;
    if (open > from) ranges.push(from, open);
    from = close + FENCE.length;
  }
  if (from < text.length) ranges.push(from, text.length);
  return ranges;
}

/**
 * Words outside code: fenced code is removed first, then inline code (a
 * backtick to the next backtick, across lines, in what the fences left), then
 * the rest counts as runs of non-white-space.
 *
 * One pass over the text with no copies of it: the status bar runs this on
 * documents of a megabyte and more. Removed code joins what stood on either
 * side, as a plain removal would ("a`x`b" is one word). The pass can stop
 * and go on later (`count`), so a document of tens of megabytes is counted
 * a slice at a time instead of in one hold of the page.
 */
export class WordCounter {
  words = 0;
  private readonly ranges: number[];
  private readonly lastBacktick: number;
  private range = 0;
  private at: number;
  private inWord = false;
  private inCode = false;

  constructor(private readonly text: string) {
    const ranges = unfencedRanges(text);
    // An opening backtick pairs with the next one left after the fences are
    // gone; only the last one standing can be without a partner.
    let lastBacktick = -1;
    for (let r = ranges.length - 2; r >= 0 && lastBacktick < 0; r -= 2) {
      const at = text.lastIndexOf('`', ranges[r + 1] - 1);
      if (at >= ranges[r]) lastBacktick = at;
    }
    this.ranges = ranges;
    this.lastBacktick = lastBacktick;
    this.at = ranges.length > 0 ? ranges[0] : 0;
  }

  /** Counts on over at most `chars` more characters; true once the whole text is counted. */
  count(chars = Infinity): boolean {
    const { text, ranges, lastBacktick } = this;
    let { words, inWord, inCode, range: r, at: i } = this;
    let budget = chars;
    for (; r < ranges.length && budget > 0; r += 2) {
      if (i < ranges[r]) i = ranges[r];
      const end = Math.min(ranges[r + 1], i + budget);
      budget -= end - i;
      for (; i < end; i++) {
        const code = text.charCodeAt(i);
        if (code === BACKTICK && (inCode || i !== lastBacktick)) {
          inCode = !inCode;
          continue;
        }
        if (inCode) continue;
        if (isWhiteSpace(code)) {
          inWord = false;
        } else if (!inWord) {
          inWord = true;
          words++;
        }
      }
      if (i < ranges[r + 1]) break;
    }
    this.words = words;
    this.inWord = inWord;
    this.inCode = inCode;
    this.range = r;
    this.at = i;
    return r >= ranges.length;
  }
}

/** The words of `text`, counted in one go; see WordCounter. */
export function countWords(text: string): number {
  const counter = new WordCounter(text);
  counter.count();
  return counter.words;
}

const wordsPerMinute = 200;

/** Reading time at 200 words a minute: "< 1 min", "3 min", "1h 15m". */
export function readingTime(words: number): string {
  if (words < wordsPerMinute) return '< 1 min';
  const wordsPerHour = 60 * wordsPerMinute;
  if (words < wordsPerHour) return `${Math.ceil(words / wordsPerMinute)} min`;
  // Whole numbers throughout, so 12,001 words is 1h 1m and not a float's guess.
  let hours = Math.floor(words / wordsPerHour);
  let rest = Math.ceil((words - hours * wordsPerHour) / wordsPerMinute);
  // 119.5 minutes would read "1h 60m"; carry it into the hour.
  if (rest === 60) {
    hours += 1;
    rest = 0;
  }
  return `${hours}h ${rest}m`;
}

/** Everything the status bar shows about a text of `words` words; characters are UTF-16 code units. */
export function statsOf(text: string, words: number): TextStats {
  return { words, chars: text.length, readingTime: readingTime(words) };
}

/** Everything the status bar shows about a text. */
export function textStats(text: string): TextStats {
  return statsOf(text, countWords(text));
}
