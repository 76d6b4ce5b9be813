import { beforeAll, describe, expect, it } from 'vitest';
import { Parser, TreeFragment, type Input, type PartialParse, type Tree, type TreeFragment as Fragment } from '@lezer/common';
import { LanguageDescription } from '@codemirror/language';
import { languages } from '@codemirror/language-data';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { SectionedParser } from './sectionedParser';

/** Every node but the sections, nested code included, as name@from-to. */
function nodes(tree: Tree): string[] {
  const out: string[] = [];
  tree.iterate({
    enter: (node) => {
      if (node.name !== 'Section') out.push(`${node.name}@${node.from}-${node.to}`);
    },
  });
  return out;
}

/** A parser that records the stretches it was asked to parse. */
class RecordingParser extends Parser {
  parsed = 0;
  constructor(private readonly inner: Parser) {
    super();
  }
  createParse(input: Input, fragments: readonly Fragment[], ranges: readonly { from: number; to: number }[]): PartialParse {
    for (const range of ranges) this.parsed += range.to - range.from;
    return this.inner.startParse(input, fragments, ranges);
  }
}

// Small sections so that short fixtures cross many boundaries.
const SECTION = 64;
let fullParser: Parser;

beforeAll(async () => {
  // Load the JavaScript parser up front so fenced code is parsed as nested JavaScript, as in the editor.
  await LanguageDescription.matchLanguageName(languages, 'js')!.load();
  fullParser = markdown({ base: markdownLanguage, codeLanguages: languages }).language.parser;
});

function sectioned(): SectionedParser {
  return new SectionedParser(fullParser, markdownLanguage.parser, { sectionLength: SECTION });
}

function section(i: number): string {
  return `## Part ${i}\n\nSome *text* with \`code\` and a [link](x).\n\n- item\n- item two\n\n\`\`\`js\nlet a${i} = ${i};\n\`\`\`\n\n> quote ${i}\n\n`;
}

const sections = (count: number) => Array.from({ length: count }, (_, i) => section(i)).join('');

// Documents where a likely boundary (a blank line, then a letter or '#') does not start a fresh block.
const fixtures: [string, string][] = [
  ['headings and paragraphs', sections(12)],
  ['a fence left open swallows the rest', sections(3) + '```\n\n' + sections(6)],
  ['an HTML comment spans boundaries', sections(3) + '<!--\n\n' + sections(3) + '-->\n\n' + sections(3)],
  ['a script block spans boundaries', sections(2) + '<script>\n\n' + 'Text line\n\n'.repeat(20) + '</script>\n\n' + sections(2)],
  ['a loose list goes on after blank lines', sections(2) + '- one\n\n  Text in the item\n\n' + '- more\n\n  Text again\n\n'.repeat(15) + sections(2)],
  ['lazy lines and setext headings', sections(2) + 'Title\n=====\n\n' + 'para\nlazy\n\nSub\n---\n\n'.repeat(12) + sections(2)],
  ['indented code across blank lines', sections(2) + '    code\n\n    more code\n\n'.repeat(12) + 'After\n\n' + sections(2)],
  ['a table and an ordered list', sections(2) + '| a | b |\n| - | - |\n| 1 | 2 |\n\n' + '1. one\n\n2. two\n\n'.repeat(10) + sections(2)],
  ['no line ending at the end', sections(6) + 'last words'],
];

describe('SectionedParser gives the tree a whole-document parse gives', () => {
  it.each(fixtures)('%s', (_, doc) => {
    expect(nodes(sectioned().parse(doc))).toEqual(nodes(fullParser.parse(doc)));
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

// Insertions that open or close the constructs a boundary must respect.
const snippets = ['x', ' ', '\n', '\n\n', '# H\n', '```\n', '~~~', '<!--', '-->', '- ', '> ', '    ', '1. ', '===\n', '<div>\n', '\n\nText'];

describe('after edits', () => {
  it.each(fixtures)('re-parsing %s stays equal to a whole parse', (_, start) => {
    const next = random(start.length);
    const parser = sectioned();
    let doc = start;
    let tree = parser.parse(doc);
    let fragments = TreeFragment.addTree(tree);
    for (let step = 0; step < 60; step++) {
      const from = Math.floor(next() * doc.length);
      const to = next() < 0.3 ? Math.min(doc.length, from + Math.floor(next() * 40)) : from;
      const insert = next() < 0.8 ? snippets[Math.floor(next() * snippets.length)] : '';
      doc = doc.slice(0, from) + insert + doc.slice(to);
      fragments = TreeFragment.applyChanges(fragments, [{ fromA: from, toA: to, fromB: from, toB: from + insert.length }]);
      tree = parser.parse(doc, fragments);
      expect(nodes(tree), `step ${step}: ${JSON.stringify(insert)} at ${from}-${to}`).toEqual(nodes(fullParser.parse(doc)));
      fragments = TreeFragment.addTree(tree, fragments);
    }
  });

  it.each([
    ['  ', 'indents the line into the list before it'],
    ['- ', 'makes the line an item of the list before it'],
    ['a', 'joins the line to the paragraph before it'],
    ['```\n', 'opens a fence'],
  ])('inserting %j at every line start (%s) stays equal to a whole parse', (insert) => {
    const doc = sections(2) + '- a\n- b\n\nText\n\n' + sections(2) + ' - indented\n\n   go on\n\n' + '1. one\n\n> quote\n' + sections(2) + '- end item\n';
    const parser = sectioned();
    const tree = parser.parse(doc);
    const lineStarts = [0, ...[...doc.matchAll(/\n/g)].map((match) => match.index + 1)];
    for (const at of lineStarts) {
      const edited = doc.slice(0, at) + insert + doc.slice(at);
      const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [{ fromA: at, toA: at, fromB: at, toB: at + insert.length }]);
      expect(nodes(parser.parse(edited, fragments)), `at ${at}`).toEqual(nodes(fullParser.parse(edited)));
    }
  });

  it('re-parses only around an edit in a long document', () => {
    const doc = sections(400);
    const recorder = new RecordingParser(fullParser);
    const parser = new SectionedParser(recorder, markdownLanguage.parser, { sectionLength: SECTION });
    const tree = parser.parse(doc);
    expect(tree.topNode.firstChild?.name).toBe('Section');
    const at = doc.indexOf('Part 200') + 4;
    const edited = doc.slice(0, at) + 'x' + doc.slice(at);
    recorder.parsed = 0;
    const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [{ fromA: at, toA: at, fromB: at, toB: at + 1 }]);
    const again = parser.parse(edited, fragments);
    expect(nodes(again)).toEqual(nodes(fullParser.parse(edited)));
    expect(recorder.parsed).toBeLessThan(4 * SECTION + section(0).length * 2);
  });

  it('finds sections in text of any script', () => {
    const doc = Array.from({ length: 60 }, (_, i) => `Абзац номер ${i}, в котором есть *слова*.\n\n段落 ${i}\n\n`).join('');
    const tree = sectioned().parse(doc);
    expect(tree.topNode.firstChild?.name).toBe('Section');
    expect(nodes(tree)).toEqual(nodes(fullParser.parse(doc)));
  });

  it('opening a fence at the top re-parses the rest as code, and closing it restores the sections', () => {
    const doc = sections(40);
    const parser = sectioned();
    let tree = parser.parse(doc);
    const at = doc.indexOf('Part 1\n');
    const opened = doc.slice(0, at) + '```\n' + doc.slice(at);
    let fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [{ fromA: at, toA: at, fromB: at, toB: at + 4 }]);
    tree = parser.parse(opened, fragments);
    expect(nodes(tree)).toEqual(nodes(fullParser.parse(opened)));
    fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree, fragments), [{ fromA: at, toA: at + 4, fromB: at, toB: at }]);
    expect(nodes(parser.parse(doc, fragments))).toEqual(nodes(fullParser.parse(doc)));
  });
});

/** The nodes that lie wholly within from-to. */
function nodesWithin(tree: Tree, from: number, to: number): string[] {
  return nodes(tree).filter((node) => {
    const [start, end] = node.slice(node.indexOf('@') + 1).split('-').map(Number);
    return start >= from && end <= to;
  });
}

describe('a parse around the view', () => {
  const doc = sections(400);
  const margin = 600;
  function parserAround(view: { from: number; to: number }, skips: [number, number][] = []): SectionedParser {
    return new SectionedParser(fullParser, markdownLanguage.parser, {
      sectionLength: SECTION,
      margin,
      viewport: () => view,
      skip: (from, to) => void skips.push([from, to]),
    });
  }

  it.each([
    ['at the end', { from: doc.length - 500, to: doc.length }],
    ['at the top', { from: 0, to: 500 }],
    ['in the middle', { from: 30_000, to: 30_500 }],
  ])('%s parses the view as a whole parse does and leaves far stretches for later', (_, view) => {
    const skips: [number, number][] = [];
    const tree = parserAround(view, skips).parse(doc);
    const whole = fullParser.parse(doc);
    expect(nodesWithin(tree, view.from, view.to)).toEqual(nodesWithin(whole, view.from, view.to));
    expect(skips.length).toBeGreaterThan(0);
    for (const [from, to] of skips) {
      expect(to <= view.from || from >= view.to + margin).toBe(true);
      expect(nodesWithin(tree, from, to)).toEqual([]);
    }
  });

  it('fills in what it left once that is in view, and keeps the view right through edits', () => {
    const view = { from: doc.length - 500, to: doc.length };
    const parser = parserAround(view);
    let tree = parser.parse(doc);
    const at = doc.length - 300;
    const edited = doc.slice(0, at) + '```\n' + doc.slice(at);
    const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [{ fromA: at, toA: at, fromB: at, toB: at + 4 }]);
    tree = parser.parse(edited, fragments);
    expect(nodesWithin(tree, view.from, view.to)).toEqual(nodesWithin(fullParser.parse(edited), view.from, view.to));
    view.from = 0;
    view.to = edited.length;
    expect(nodes(parser.parse(edited, TreeFragment.addTree(tree)))).toEqual(nodes(fullParser.parse(edited)));
  });
});

describe('a parse stopped part way', () => {
  it('covers at least the stop and, continued, ends with the whole tree', () => {
    const doc = sections(30);
    const parser = sectioned();
    const stopAt = Math.floor(doc.length / 3);
    const parse = parser.startParse(doc);
    parse.stopAt(stopAt);
    let partial: Tree | null = null;
    while (!(partial = parse.advance()));
    expect(partial.length).toBeGreaterThanOrEqual(stopAt);
    expect(partial.length).toBeLessThan(doc.length);
    const whole = parser.parse(doc, TreeFragment.addTree(partial, [], true));
    expect(nodes(whole)).toEqual(nodes(fullParser.parse(doc)));
  });

  it('stopped at the start gives an empty document', () => {
    const parse = sectioned().startParse(sections(30));
    parse.stopAt(0);
    let tree: Tree | null = null;
    while (!(tree = parse.advance()));
    expect(tree.type.name).toBe('Document');
  });
});
