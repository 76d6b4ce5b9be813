import { describe, expect, it } from 'vitest';
import { continueScan, headingOf, scanHeadings, slugify, startScan } from './outlineScan';

const fence = '```';
const headings = (source: string) => scanHeadings(source).map(({ level, text, line }) => [level, text, line]);

describe('scanHeadings', () => {
  it.each([
    ['a "#" line inside a fence', `# Top\n${fence}\n# not a heading\n${fence}\n## After`, [[1, 'Top', 0], [2, 'After', 4]]],
    ['an indented fence with a language, and a closing fence with trailing text', `  ${fence}js\n# in\n ${fence} x\n# out`, [[1, 'out', 3]]],
    ['everything after an unclosed fence', `# One\n${fence}\n# Two\n## Three`, [[1, 'One', 0]]],
    ['tildes, which open no fence', '~~~\n# Shown\n~~~', [[1, 'Shown', 1]]],
    ['a closing run after a space', '# Title #', [[1, 'Title', 0]]],
    ['a closing run right after the text', '## Using C#', [[2, 'Using C', 0]]],
    ['a long closing run with blanks around it', '### Deep   ####   ', [[3, 'Deep', 0]]],
    ['a "#" followed directly by a letter', '#Title', []],
    ['a heading indented by three spaces', '   # Title', []],
    ['seven "#"', '####### word', []],
    ['six "#"', '###### word', [[6, 'word', 0]]],
    ['setext underlines', 'Title\n=====\nSub\n---', []],
    ['a tab after the marks and CRLF line ends', '#\tTabbed\r\n## Next\r\n', [[1, 'Tabbed', 0], [2, 'Next', 1]]],
    ['a line of only "#" marks after the blank', '# ##', [[1, '#', 0]]],
    ['no headings at all', 'just text\n\nmore text', []],
    ['an empty document', '', []],
  ])('handles %s', (_what, source, expected) => {
    expect(headings(source)).toEqual(expected);
  });

  it('gives ids from the line index and the slug, so equal texts stay apart', () => {
    const source = ['# Intro', ...Array(8).fill('text'), '## Intro'].join('\n');
    expect(scanHeadings(source).map((e) => e.id)).toEqual(['h-0-intro', 'h-9-intro']);
  });

  it('scans a long run of blanks in linear time', () => {
    // A lazy pattern would take about 10^10 steps here; the hand-written scan is instant.
    const line = `# a${' '.repeat(200_000)}b`;
    expect(headings(line)).toEqual([[1, `a${' '.repeat(200_000)}b`, 0]]);
  });
});

describe('headingOf agrees with the plain heading pattern', () => {
  const pattern = /^(#{1,6})\s+(.+?)\s*#*\s*$/s;
  const byPattern = (line: string) => {
    const match = pattern.exec(line);
    return match ? { level: match[1].length, text: match[2].trim() } : undefined;
  };
  // Every line of up to five characters drawn from the ones that matter.
  const alphabet = ['#', ' ', '\t', '\r', 'a', '\u00a0'];
  const lines: string[] = [''];
  for (let length = 1, last = ['']; length <= 5; length++) {
    last = last.flatMap((prefix) => alphabet.map((c) => prefix + c));
    lines.push(...last);
  }

  it('on every short line of marks, blanks and letters', () => {
    const disagreements = lines.filter((line) => JSON.stringify(headingOf(line)) !== JSON.stringify(byPattern(line)));
    expect(disagreements).toEqual([]);
  });
});

describe('slugify', () => {
  it.each([
    ['Getting Started', 'getting-started'],
    ['Café & Crème!', 'caf-cr-me'],
    ['Введение в тему', ''],
    ['  --Already--Dashed--  ', 'already-dashed'],
    ['Version 2.0 (beta)', 'version-2-0-beta'],
    ['a'.repeat(60), 'a'.repeat(40)],
    // The cut may leave a dash at the end.
    [`${'a'.repeat(39)} b`, `${'a'.repeat(39)}-`],
  ])('%j gives %j', (text, slug) => {
    expect(slugify(text)).toBe(slug);
  });

  it('gives an id ending in a bare dash for a heading without ASCII letters or digits', () => {
    expect(scanHeadings('\n\n# Привет').map((e) => e.id)).toEqual(['h-2-']);
  });
});

describe('a scan in slices', () => {
  it('finds what one pass finds, wherever it stops', () => {
    const block = ['# Part', 'text', fence, '# code', fence, '## Sub #', ''];
    const source = Array.from({ length: 800 }, (_, i) => block.map((l) => l.replace('Part', `Part ${i}`)).join('\n')).join('\n');
    const scan = startScan(source);
    let slices = 0;
    while (!continueScan(scan, () => true)) slices++;
    expect(slices).toBeGreaterThan(2);
    expect(scan.entries).toEqual(scanHeadings(source));
  });
});
