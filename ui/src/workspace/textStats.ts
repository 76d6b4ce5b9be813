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
 * side, as a plain removal would ("a`x`b" is one word).
 */
export function countWords(text: string): number {
  const ranges = unfencedRanges(text);
  // An opening backtick pairs with the next one left after the fences are
  // gone; only the last one standing can be without a partner.
  let lastBacktick = -1;
  for (let r = ranges.length - 2; r >= 0 && lastBacktick < 0; r -= 2) {
    const at = text.lastIndexOf('`', ranges[r + 1] - 1);
    if (at >= ranges[r]) lastBacktick = at;
  }
  let words = 0;
  let inWord = false;
  let inCode = false;
  for (let r = 0; r < ranges.length; r += 2) {
    for (let i = ranges[r], end = ranges[r + 1]; i < end; i++) {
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
  }
  return words;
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

/** Everything the status bar shows about a text; characters are UTF-16 code units. */
export function textStats(text: string): TextStats {
  const words = countWords(text);
  return { words, chars: text.length, readingTime: readingTime(words) };
}
