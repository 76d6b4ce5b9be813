import { describe, expect, it } from 'vitest';
import { EditorSelection, EditorState } from '@codemirror/state';
import { ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import { markdownSupport } from './editorExtensions';
import { hiddenMarkRanges } from './markHiding';

const fixture = [
  '# Title',
  '**bold** and *it*',
  '[text](https://x.org) and ![alt](https://y.org/i.png)',
  '`code` and ~~gone~~',
  '> quoted',
  '| a | b |',
  '|---|---|',
  '| 1 | 2 |',
  '',
  '```js',
  'let x = 1;',
  '```',
  '',
  'Heading',
  '===',
  '',
  'https://example.com',
  '',
  '- [ ] task \\*not emphasis\\*',
  '<https://auto.link>',
  '',
  '[ref]: https://ref.example "Title"',
  '',
].join('\n');

const support = markdownSupport();

function parsedState(doc: string, selection: EditorSelection): EditorState {
  const state = EditorState.create({ doc, selection, extensions: [support, EditorState.allowMultipleSelections.of(true)] });
  ensureSyntaxTree(state, doc.length, 60_000);
  // The finished tree reaches the state's field with the next transaction.
  return state.update({}).state;
}

const lastLine = fixture.split('\n').length;
const lineStart = (doc: string, line: number) => doc.split('\n').slice(0, line - 1).join('\n').length + (line > 1 ? 1 : 0);

/** The fixture's lines as drawn, with the selection given as (from line, to line) and more cursors on other lines. */
function drawn(selected: [number, number], otherCursors: number[] = []): string[] {
  const ranges = [
    EditorSelection.range(lineStart(fixture, selected[0]), lineStart(fixture, selected[1])),
    ...otherCursors.map((line) => EditorSelection.cursor(lineStart(fixture, line))),
  ];
  return withMarksHidden(parsedState(fixture, EditorSelection.create(ranges, 0))).split('\n');
}

/** The whole document as drawn, every hidden range left out. */
function withMarksHidden(state: EditorState): string {
  const doc = state.doc.toString();
  let text = '';
  let at = 0;
  for (const { from, to } of hiddenMarkRanges(state, [{ from: 0, to: doc.length }])) {
    text += doc.slice(at, from);
    at = to;
  }
  return text + doc.slice(at);
}

describe('hiddenMarkRanges', () => {
  it('hides every kind of mark on lines away from the cursor, and nothing else', () => {
    expect(drawn([lastLine, lastLine])).toEqual([
      'Title',
      'bold and it',
      'text and alt',
      'code and gone',
      ' quoted',
      ' a  b ',
      '',
      ' 1  2 ',
      '',
      'js',
      'let x = 1;',
      '',
      '',
      'Heading',
      '',
      '',
      '',
      '',
      '- [ ] task \\*not emphasis\\*',
      '',
      '',
      '[ref]  "Title"',
      '',
    ]);
  });

  it.each([
    ['the cursor reveals its own line', [1, 1], [], [1]],
    ['a selection reveals every line it touches', [3, 5], [], [3, 4, 5]],
    ['the table delimiter row alone', [7, 7], [], [7]],
    ['a two-line heading keeps its underline hidden from the text line', [14, 14], [], [14]],
    ['the underline itself', [15, 15], [], [15]],
    ['further cursors reveal nothing', [1, 1], [2, 6], [1]],
  ])('%s', (_what, selected, others, revealedLines) => {
    const all = drawn([lastLine, lastLine]);
    const shown = drawn(selected as [number, number], others);
    const source = fixture.split('\n');
    const changed = shown.flatMap((line, i) => (line === all[i] ? [] : [i + 1]));
    // Only the revealed lines differ from the fully hidden drawing, and they show their source.
    expect(changed).toEqual(revealedLines.filter((line) => all[line - 1] !== source[line - 1]));
    for (const line of revealedLines) expect(shown[line - 1]).toBe(source[line - 1]);
  });

  // A blank left where the hashes were would indent the heading's text.
  it.each([
    ['## Two', 'Two'],
    ['#\t  Tabbed', 'Tabbed'],
    ['# Closed ##', 'Closed'],
    ['# *Stressed* #', 'Stressed'],
    ['#', ''],
    ['#### ', ''],
    ['  ### Indented', '  Indented'],
  ])('draws the heading %j as %j', (heading, expected) => {
    const doc = `${heading}\n\nend`;
    const drawnHeading = withMarksHidden(parsedState(doc, EditorSelection.single(doc.length))).split('\n')[0];
    expect(drawnHeading).toBe(expected);
  });

  it('looks only at the drawn ranges', () => {
    const state = parsedState(fixture, EditorSelection.single(fixture.length));
    const second = { from: lineStart(fixture, 2), to: lineStart(fixture, 3) - 1 };
    const hidden = hiddenMarkRanges(state, [second]);
    expect(hidden.map(({ from, to }) => fixture.slice(from, to))).toEqual(['**', '**', '*', '*']);
  });

  it('hides the same marks in a long document parsed in sections', () => {
    const filler = Array.from({ length: 300 }, (_, i) => `## Part ${i}\n\nSome *text* and a [link](x).\n\n`).join('');
    const doc = filler + fixture + '\n' + filler;
    const offset = filler.length;
    const cursorLine = lineStart(doc, doc.split('\n').length);
    const long = parsedState(doc, EditorSelection.single(cursorLine));
    let sections = 0;
    syntaxTree(long).iterate({ enter: (node) => void (node.name === 'Section' && sections++) });
    expect(sections).toBeGreaterThan(2);

    const short = parsedState(fixture, EditorSelection.single(fixture.length));
    const expected = hiddenMarkRanges(short, [{ from: 0, to: fixture.length }]);
    const found = hiddenMarkRanges(long, [{ from: offset, to: offset + fixture.length }]);
    expect(found.map(({ from, to }) => ({ from: from - offset, to: to - offset }))).toEqual(expected);
  });
});
