// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { describePatch } from './blockPatch';
import { VirtualArticle } from './virtualArticle';

function articleShowing(blocks: string[]) {
  const pane = document.createElement('div');
  const article = document.createElement('article');
  pane.append(article);
  document.body.replaceChildren(pane);
  const virtual = new VirtualArticle(pane, article, () => {});
  virtual.applyPatch(describePatch(null, [], blocks));
  return { article, virtual };
}

/** The article's blocks as HTML, spacers left out. */
const shownHtml = (article: HTMLElement) =>
  Array.from(article.childNodes)
    .filter((node) => !(node instanceof HTMLElement && node.classList.contains('preview-spacer')))
    .map((node) => (node instanceof Element ? node.outerHTML : node.textContent))
    .join('');

describe('a patch that replaces blocks', () => {
  const before = ['<h1 id="title">Title</h1>\n', '<p>Typing starts here</p>\n', '<p>after</p>\n'];
  it.each([
    { what: 'a key typed into a paragraph', after: [before[0], '<p>Typing starts herex</p>\n', before[2]], kept: true },
    { what: 'emphasis added inside it', after: [before[0], '<p>Typing <em>starts</em></p>\n', before[2]], kept: true },
    { what: 'the paragraph turned into a list', after: [before[0], '<ul>\n<li>Typing</li>\n</ul>\n', before[2]], kept: false },
    { what: 'a heading whose id follows its text', after: ['<h1 id="titles">Titles</h1>\n', before[1], before[2]], kept: false, watch: 'h1' },
    { what: 'the paragraph split in two', after: [before[0], '<p>Typing</p>\n', '<p>starts here</p>\n', before[2]], kept: false },
    { what: 'a diagram in its place', after: [before[0], '<div class="mermaid-graph" data-source="graph"><pre>graph</pre></div>\n', before[2]], kept: false },
  ])('$what: shows exactly the new rendering', ({ after, kept, watch = 'p' }) => {
    const { article, virtual } = articleShowing(before);
    // The element of the block that changed: kept only where the shape allows.
    const changed = article.querySelector(watch)!;
    virtual.applyPatch(describePatch(0, before, after));
    expect(shownHtml(article)).toBe(after.join(''));
    expect(changed.isConnected).toBe(kept);
  });

  it('keeps following later keys once the element was taken over', () => {
    const texts = ['Typing starts here', 'Typing starts herex', 'Typing starts herexy', 'Typing starts here'];
    const blocks = (text: string) => ['<p>first</p>\n', `<p>${text}</p>\n`, '<p>last</p>\n'];
    const { article, virtual } = articleShowing(blocks(texts[0]));
    for (let i = 1; i < texts.length; i++) {
      virtual.applyPatch(describePatch(i - 1, blocks(texts[i - 1]), blocks(texts[i])));
      expect(shownHtml(article)).toBe(blocks(texts[i]).join(''));
    }
    // A block that moved away and came back is built again, not left out.
    virtual.applyPatch(describePatch(3, blocks(texts[3]), ['<p>last</p>\n', ...blocks(texts[3])]));
    expect(shownHtml(article)).toBe(['<p>last</p>\n', ...blocks(texts[3])].join(''));
  });
});
