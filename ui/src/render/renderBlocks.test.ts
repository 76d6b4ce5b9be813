import { describe, expect, it, vi } from 'vitest';
import { markdownParser } from './markdownParser';
import { createBlocksRenderer, renderBlocks } from './renderBlocks';

// Edits whose effect reaches blocks whose own text did not change.
const sequences: Array<[string, string[]]> = [
  ['a heading renamed to its neighbour takes the next free id', ['# A\n\n# B\n', '# A\n\n# A\n', '# B\n\n# A\n']],
  ['removing the first of two equal headings frees its id for the other', ['# A\n\ntext\n\n# A\n', 'text\n\n# A\n']],
  [
    'a footnote cited earlier renumbers the later citations',
    ['x[^b]\n\ny[^a]\n\n[^a]: A\n[^b]: B\n', 'w[^a]\n\nx[^b]\n\ny[^a]\n\n[^a]: A\n[^b]: B\n'],
  ],
  ['an inline footnote counts too', ['x[^a]\n\n[^a]: A\n', 'w^[inline]\n\nx[^a]\n\n[^a]: A\n']],
  ['a changed reference definition changes the link', ['[site][r]\n\n[r]: https://a.example\n', '[site][r]\n\n[r]: https://b.example\n']],
  ['a removed reference definition unlinks', ['[site][r]\n\n[r]: https://a.example\n', '[site][r]\n']],
  ['an opened fence swallows what follows', ['text\n\n# Title\n\n$$x$$\n', 'text\n```\n\n# Title\n\n$$x$$\n']],
  ['a line joining a paragraph to a list', ['- a\n\nb\n', '- a\n  b\n']],
  ['the same block twice, then changed once', ['```js\nlet a;\n```\n\n```js\nlet a;\n```\n', '```js\nlet a;\n```\n\n```js\nlet b;\n```\n']],
  ['a document emptied and written again', ['# A\n\n$y$\n', '', '# A\n\n$y$\n']],
];

describe('createBlocksRenderer', () => {
  it.each(sequences)('renders each text as a fresh render would: %s', (_, texts) => {
    const render = createBlocksRenderer();
    for (const text of texts) expect(render(text)).toEqual(renderBlocks(text));
  });

  it('renders again only the blocks whose text changed', () => {
    const render = createBlocksRenderer();
    const blocks = ['# Title', '```js\nlet a = 1;\n```', '$$\\sum_k k$$', 'Last paragraph.'];
    render(blocks.join('\n\n'));
    const spy = vi.spyOn(markdownParser.renderer, 'render');
    try {
      render(blocks.join('\n\n').replace('Last paragraph.', 'Last paragraph, edited.'));
      expect(spy).toHaveBeenCalledTimes(1);
    } finally {
      spy.mockRestore();
    }
  });
});
