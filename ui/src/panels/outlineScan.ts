/** One heading of the outline. */
export interface OutlineEntry {
  /** 1–6: the number of "#" that open the heading. */
  level: number;
  text: string;
  /** 0-based line index in the source. */
  line: number;
  /** "h-" + line + "-" + slug: unique in one outline because the line is. */
  id: string;
}

const slugLength = 40;

const isSlugCharacter = (code: number) => (code >= 0x61 && code <= 0x7a) /* a-z */ || (code >= 0x30 && code <= 0x39); /* 0-9 */

/** The heading text as an id fragment: ASCII letters and digits, runs of anything else as one "-". */
export function slugify(text: string): string {
  const lower = text.toLowerCase();
  let slug = '';
  let dash = false;
  for (let i = 0; i < lower.length; i++) {
    const code = lower.charCodeAt(i);
    if (isSlugCharacter(code)) {
      // A run of other characters becomes one "-", except at the very start.
      if (dash && slug !== '') slug += '-';
      dash = false;
      slug += lower[i];
      if (slug.length >= slugLength) return slug.slice(0, slugLength);
    } else {
      dash = true;
    }
  }
  // A run at the end would leave one "-", which is removed; a cut at 40 keeps it.
  return slug;
}

const whiteSpace = /\s/;

const hash = 0x23; /* # */
const maxLevel = 6;

/** JavaScript's white space (as trim() and \s see it), asked of one UTF-16 unit. */
function isWhiteSpace(code: number): boolean {
  if (code === 0x20 || (code >= 0x09 && code <= 0x0d)) return true;
  return code >= 0xa0 && whiteSpace.test(String.fromCharCode(code));
}

/** Whether the line from `start` to `end`, trimmed, begins with three backticks. */
function isFenceLine(source: string, start: number, end: number): boolean {
  let i = start;
  while (i < end && isWhiteSpace(source.charCodeAt(i))) i++;
  return source.startsWith('```', i);
}

/**
 * The text of a heading line, or undefined when the line is none. The same
 * answer as the pattern /^(#{1,6})\s+(.+?)\s*#*\s*$/s (text trimmed): one to
 * six "#", white space, then the text without any closing run of "#" and the
 * white space around it. Worked out by hand because the lazy pattern takes
 * time quadratic in a long run of blanks, and documents are anyone's input.
 */
export function headingOf(line: string): { level: number; text: string } | undefined {
  let level = 0;
  while (level < line.length && line.charCodeAt(level) === hash) level++;
  if (level === 0 || level > maxLevel || !isWhiteSpace(line.charCodeAt(level))) return undefined;
  let textStart = level + 1;
  while (textStart < line.length && isWhiteSpace(line.charCodeAt(textStart))) textStart++;
  const rest = line.slice(textStart);
  if (rest === '') {
    // The pattern's text takes one character back from the blanks, if it can.
    return textStart - level >= 2 ? { level, text: '' } : undefined;
  }
  let text = rest.trimEnd();
  let cut = text.length;
  while (cut > 0 && text.charCodeAt(cut - 1) === hash) cut--;
  text = text.slice(0, cut).trimEnd();
  // The text is never empty: of a line that is all "#" after the blanks, it keeps one.
  return { level, text: text === '' ? '#' : text };
}

/** A heading scan that can stop and go on later, so a long document is scanned in slices. */
export interface HeadingScan {
  readonly source: string;
  /** Where the next line starts; past the end once the scan is done. */
  position: number;
  line: number;
  inFence: boolean;
  readonly entries: OutlineEntry[];
}

export function startScan(source: string): HeadingScan {
  return { source, position: 0, line: 0, inFence: false, entries: [] };
}

/** Lines scanned between two questions to `shouldStop`. */
const linesPerCheck = 1024;

/**
 * Scans on until the end, or until `shouldStop` answers true (it is asked
 * every so many lines). Returns whether the scan is done.
 *
 * Only lines that start with "#" are cut out of the text, so a long document
 * costs little more than finding its line breaks.
 */
export function continueScan(scan: HeadingScan, shouldStop: () => boolean = () => false): boolean {
  const { source, entries } = scan;
  let { position: start, line, inFence } = scan;
  let sinceCheck = 0;
  for (; start <= source.length; line++) {
    if (++sinceCheck > linesPerCheck) {
      sinceCheck = 0;
      if (shouldStop()) break;
    }
    let end = source.indexOf('\n', start);
    if (end < 0) end = source.length;
    if (isFenceLine(source, start, end)) {
      inFence = !inFence;
    } else if (!inFence && source.charCodeAt(start) === hash) {
      const heading = headingOf(source.slice(start, end));
      // Built field by field: spreading `heading` made the scan several times slower in V8.
      if (heading) entries.push({ level: heading.level, text: heading.text, line, id: `h-${line}-${slugify(heading.text)}` });
    }
    start = end + 1;
  }
  Object.assign(scan, { position: start, line, inFence });
  return start > source.length;
}

/**
 * The headings of a Markdown source, in order: ATX headings only (no setext,
 * none indented), none inside a backtick fence; an unclosed fence hides
 * everything after it.
 */
export function scanHeadings(source: string): OutlineEntry[] {
  const scan = startScan(source);
  continueScan(scan);
  return scan.entries;
}
