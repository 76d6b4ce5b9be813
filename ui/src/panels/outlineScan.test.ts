import { describe, expect, it } from 'vitest';
import {
  checkpointLines,
  continueScan,
  finishScan,
  headingOf,
  scanHeadings,
  scanOutline,
  slugify,
  startScan,
  updateScan,
  type Outline,
  type OutlineEntry,
} from './outlineScan';
import type { TextEdit } from '../editor/editLog';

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
    expect(finishScan(scan)).toEqual(scanOutline(source));
  });
});

/** `before` with `length` characters at `at` replaced by `insert`, and how the two differ. */
function edited(before: string, at: number, length: number, insert: string): [string, TextEdit] {
  return [before.slice(0, at) + insert + before.slice(at + length), { head: at, tail: before.length - at - length }];
}

/** The outline of `source` updated from `outline`, scanned in slices of one question each. */
function updated(outline: Outline, source: string, edit: TextEdit): Outline {
  const scan = updateScan(outline, source, edit);
  while (!continueScan(scan, () => true));
  return finishScan(scan);
}

/** The scan's state at the start of every line, worked out from the lines alone. */
function statesOf(source: string) {
  const states = new Map<number, { line: number; inFence: boolean; entries: number }>();
  const entries = scanHeadings(source);
  let inFence = false;
  let position = 0;
  source.split('\n').forEach((text, line) => {
    states.set(position, { line, inFence, entries: entries.filter((e) => e.line < line).length });
    if (text.trim().startsWith(fence)) inFence = !inFence;
    position += text.length + 1;
  });
  return states;
}

/** Whether every saved state is the one a fresh scan has at that place. */
function checkpointsHold(outline: Outline): boolean {
  const states = statesOf(outline.source);
  return outline.checkpoints.every(({ position, ...state }) => JSON.stringify(states.get(position)) === JSON.stringify(state));
}

describe('updating an outline after an edit', () => {
  // Four sections of a hundred lines: a heading, a fenced block with a "#" line in it, text.
  const section = (i: number) =>
    [`# Section ${i}`, ...Array(40).fill('words'), fence, '# in code', fence, `## Sub ${i} ##`, ...Array(55).fill('more words')];
  const long = Array.from({ length: 40 }, (_, i) => section(i).join('\n')).join('\n');
  const base = scanOutline(long);
  const lineStart = (line: number) => long.split('\n').slice(0, line).join('\n').length + (line > 0 ? 1 : 0);

  it.each<[string, number, number, string]>([
    ['a key typed at the end', long.length, 0, 'x'],
    ['a heading added at the end', long.length, 0, '\n# The end'],
    ['a line inserted above every heading but the first', lineStart(1), 0, 'new line\n'],
    ['lines removed, the edit spanning a checkpoint', lineStart(200), lineStart(300) - lineStart(200), ''],
    ['a heading renamed', lineStart(100), '# Section 1'.length, '# Renamed'],
    ['a fence opened in the middle, hiding everything after', lineStart(1000), 0, `${fence}\n`],
    ['a fence closed by deleting its opening backticks', lineStart(141), 3, ''],
    ['a fence line joined to the line before', lineStart(141) - 1, 1, ''],
    ['a line break typed into a heading', lineStart(100) + 3, 0, '\n'],
    ['a carriage return before a line break', lineStart(2) - 1, 0, '\r'],
    ['everything replaced', 0, long.length, '# Only\n'],
    ['nothing changed', 500, 0, ''],
  ])('gives what a fresh scan gives: %s', (_what, at, length, insert) => {
    const [source, edit] = edited(long, at, length, insert);
    const outline = updated(base, source, edit);
    expect(outline.entries).toEqual(scanHeadings(source));
    expect(checkpointsHold(outline)).toBe(true);
  });

  it('rescans only the lines near a change that leaves the fences alone', () => {
    for (const [at, insert] of [[long.length, 'x'], [lineStart(1), 'a\nb\n'], [lineStart(2000), '# New\n']] as const) {
      const [source, edit] = edited(long, at, 0, insert);
      const scan = updateScan(base, source, edit);
      continueScan(scan);
      expect(scan.metAt ?? 'the end').toBeDefined();
      expect(scan.line - scan.startLine).toBeLessThanOrEqual(2 * checkpointLines + 2);
    }
    // A fence opened in the middle changes everything after it, so the rest is rescanned.
    const [source, edit] = edited(long, lineStart(1000), 0, `${fence}\n`);
    const scan = updateScan(base, source, edit);
    continueScan(scan);
    expect(scan.metAt).toBeUndefined();
  });

  it('keeps the entry list itself while the headings stay the same', () => {
    const [typed, edit] = edited(long, lineStart(3010) + 2, 0, 'more ');
    const outline = updated(base, typed, edit);
    expect(outline.entries).toBe(base.entries);
    // A line break above headings moves their lines, and so changes their ids.
    const [moved, moveEdit] = edited(long, lineStart(3010) + 2, 0, '\n');
    expect(updated(base, moved, moveEdit).entries).not.toBe(base.entries);
    const [renamed, renameEdit] = edited(long, lineStart(3900) + 2, 0, 'x');
    expect(updated(base, renamed, renameEdit).entries).not.toBe(base.entries);
  });

  it('trusts no edit that does not fit the texts, and scans afresh', () => {
    const source = `${long}\n# Extra`;
    const outline = updated(base, source, { head: long.length, tail: long.length });
    expect(outline.entries).toEqual(scanHeadings(source));
  });
});

/** A small deterministic generator, so a failing case can be run again. */
function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n: number) => Math.floor(next() * n);
  return { below, pick: <T>(items: readonly T[]) => items[below(items.length)] };
}

const sameHeadings = (a: OutlineEntry[], b: OutlineEntry[]) =>
  a.length === b.length && a.every((e, i) => e.id === b[i].id && e.text === b[i].text && e.level === b[i].level && e.line === b[i].line);

describe('a long run of random edits', () => {
  const lines = ['# One', '## Two ##', '### Using C#', '#NoSpace', '   # indented', fence, `  ${fence}js`, 'text', '', '~~~', '# Привет'];
  const pieces = [...lines.map((l) => `${l}\n`), '\n', '#', ' ', '`', fence, 'a', '\r\n', '# '];

  it.each([1, 2, 3, 4, 5, 6])('agrees with a fresh scan after every edit (seed %i)', (seed) => {
    const { below, pick } = random(seed);
    let source = Array.from({ length: 3000 }, () => pick(lines)).join('\n');
    let outline = scanOutline(source);
    for (let step = 0; step < 150; step++) {
      // Half the edits land next to a saved state, where an off-by-one would show.
      const near = below(2) === 0 ? pick(outline.checkpoints).position + below(7) - 3 : below(source.length + 1);
      const at = Math.max(0, Math.min(source.length, near));
      const length = below(4) === 0 ? below(Math.min(2000, source.length - at) + 1) : below(3);
      // Some are pastes of many lines, which move the headings after them far.
      const copied = below(source.length);
      const insert =
        below(8) === 0 ? source.slice(copied, copied + below(2000)) : Array.from({ length: below(4) }, () => pick(pieces)).join('');
      const [next, edit] = edited(source, at, length, insert);
      // The editor may name a wider stretch than the one that changed.
      const slack = below(3) === 0 ? below(50) : 0;
      const loose = { head: Math.max(0, edit.head - slack), tail: Math.max(0, edit.tail - slack) };
      const previous = outline;
      outline = updated(outline, next, loose);
      source = next;
      const fresh = scanHeadings(source);
      // Compared by hand first: a deep comparison of every step's list would take most of the test's time.
      if (!sameHeadings(outline.entries, fresh)) expect(outline.entries).toEqual(fresh);
      if (sameHeadings(fresh, previous.entries)) expect(outline.entries).toBe(previous.entries);
    }
    expect(checkpointsHold(outline)).toBe(true);
  });
});
