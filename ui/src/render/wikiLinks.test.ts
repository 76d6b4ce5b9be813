// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { buildNoteIndex, noVaultNotes } from '../base/noteIndex';
import { createBlocksRenderer } from './renderBlocks';
import { createPatchRenderer } from './renderPatches';
import { markdownParser } from './markdownParser';

const noteIndex = buildNoteIndex('/v', [
  { path: '/v/Note.md' },
  { path: '/v/folder/Note.md' },
  { path: '/v/sub/Deep one.md' },
  { path: '/v/days/today.md' },
]);
const render = (source: string, documentPath: string | null = '/v/days/today.md', index = noteIndex) =>
  markdownParser.render(source, { documentPath, noteIndex: index });
const anchor = (html: string) => new DOMParser().parseFromString(html, 'text/html').querySelector('a');

describe('wiki links in the rendering', () => {
  it.each([
    ['[[Note]]', 'Note', '../Note.md', '/v/Note.md'],
    ['[[note#Part two]]', 'note#Part two', '../Note.md#part-two', '/v/Note.md'],
    ['[[Note|shown *text*]]', 'shown *text*', '../Note.md', '/v/Note.md'],
    ['[[folder/Note]]', 'folder/Note', '../folder/Note.md', '/v/folder/Note.md'],
    ['[[deep ONE.md]]', 'deep ONE.md', '../sub/Deep%20one.md', '/v/sub/Deep one.md'],
    ['[[today]]', 'today', 'today.md', '/v/days/today.md'],
  ])('%s shows %j and links to %s', (source, text, href, path) => {
    const link = anchor(render(source))!;
    expect(link.textContent).toBe(text);
    expect(link.getAttribute('href')).toBe(href);
    expect(link.dataset.wikiPath).toBe(path);
    expect(link.className).toBe('wiki-link');
  });

  it('draws a link to no note as missing, proposing the note in the vault root', () => {
    const link = anchor(render('see [[Later idea#Why]] now'))!;
    expect(link.className).toBe('wiki-link wiki-link-missing');
    expect(link.dataset).toMatchObject({ wikiCreate: '/v/Later idea.md', wikiHeading: 'Why' });
    expect(link.dataset.wikiPath).toBeUndefined();
    expect(link.getAttribute('href')).toBe('../Later%20idea.md#why');
  });

  it('without a vault links beside the document, and an export sees an ordinary link to Note.md', () => {
    const link = anchor(render('[[Note]]', '/home/me/a.md', buildNoteIndex(null, [])))!;
    expect(link.getAttribute('href')).toBe('Note.md');
    expect(link.dataset).toMatchObject({ wikiPath: '/home/me/Note.md', wikiCreate: '/home/me/Note.md' });
    expect(link.className).toBe('wiki-link');
    expect(markdownParser.render('[[My Note#Part|x]]', { documentPath: '/x/a.md' })).toBe(
      '<p><a class="wiki-link" href="My%20Note.md#part">x</a></p>\n',
    );
  });

  it('escapes what the document wrote and never lets markup or scripts through', () => {
    const html = render('[[<img src=x onerror=alert(1)>|"><script>x</script>]] [[javascript:alert(1)]]');
    expect(html).not.toMatch(/<img|<script/);
    const links = new DOMParser().parseFromString(html, 'text/html').querySelectorAll('a');
    expect(links[0].textContent).toBe('"><script>x</script>');
    expect(links[1].getAttribute('href')).toBe('../javascript%3Aalert(1).md');
  });

  it.each([
    ['[[]]', 'an empty link'],
    ['[[a\nb]]', 'a line break inside'],
    ['[[a [b] c]]', 'brackets inside'],
    ['`[[Note]]`', 'code'],
    ['\\[[Note]]', 'an escaped bracket'],
    [`[[${'x'.repeat(600)}]]`, 'a name too long to be one'],
    ['[[Note]', 'no closing brackets'],
  ])('leaves %j alone (%s)', (source) => {
    expect(render(source)).not.toContain('wiki-link');
  });

  it('shows a picture embed through the local-picture route, an embedded note as a link', () => {
    const html = render('![[shots/my pic.png|The view]] ![[Note]]');
    const page = new DOMParser().parseFromString(html, 'text/html');
    const image = page.querySelector('img')!;
    expect(image.dataset.localPath).toBe('/v/days/shots/my pic.png');
    expect(image.getAttribute('alt')).toBe('The view');
    expect(image.getAttribute('loading')).toBe('lazy');
    expect(page.querySelector('a')!.dataset.wikiPath).toBe('/v/Note.md');
    expect(render('![[shot.png]]', null)).toContain('title="Save the document to show local images"');
  });

  it('links to a heading of the same document by its id', () => {
    const html = render('# Part Two\n\n[[#Part Two]]');
    const page = new DOMParser().parseFromString(html, 'text/html');
    expect(page.querySelector('a.wiki-link')!.getAttribute('href')).toBe(`#${page.querySelector('h1')!.id}`);
  });
});

describe('wiki links as the vault changes', () => {
  it('renders a block again when a note it names comes or goes, though its text did not change', () => {
    const blocks = createBlocksRenderer();
    const before = blocks('[[Fresh]]\n\ntext', '/v/a.md', noteIndex);
    const after = blocks('[[Fresh]]\n\ntext', '/v/a.md', buildNoteIndex('/v', [{ path: '/v/Fresh.md' }]));
    expect(before[0]).toContain('wiki-link-missing');
    expect(after[0]).not.toContain('wiki-link-missing');
  });

  it('keeps the notes a worker was sent until new ones come', () => {
    const renderPatch = createPatchRenderer();
    const notes = { root: '/v', files: [{ path: '/v/Fresh.md' }] };
    const html = (id: number, extra: object) =>
      JSON.stringify(renderPatch({ id, source: `[[Fresh]] ${id}`, documentPath: '/v/a.md', base: null, ...extra }).patch);
    // A found note carries no place to create it.
    expect(html(1, { notes })).not.toContain('data-wiki-create');
    expect(html(2, {})).not.toContain('data-wiki-create');
    expect(html(3, { notes: noVaultNotes })).toContain('data-wiki-create');
  });
});
