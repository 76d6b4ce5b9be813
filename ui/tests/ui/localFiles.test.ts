import { describe, expect, it, vi } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { expectToast, notePath, openWithDocument, poll, tabNames } from './flowHelpers';

vi.setConfig({ testTimeout: 90_000 });

const session = appPerTest();

// A 1×1 PNG.
const pixel = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';

/** Each picture of the preview: its resolved path (or src), whether it drew, and its title. */
const pictures = (page: Page) =>
  page.$$eval('.preview-pane article img', (images) =>
    images.map((image) => ({
      path: (image as HTMLImageElement).dataset.localPath ?? image.getAttribute('src'),
      drawn: (image as HTMLImageElement).complete && (image as HTMLImageElement).naturalWidth > 0,
      title: image.getAttribute('title'),
    })),
  );

describe('pictures from the disk in the preview', () => {
  it('shows relative, parent-folder, absolute and file: pictures, and says which are missing', async () => {
    const page = await openWithDocument(
      session,
      [
        '# Pictures',
        '',
        '![rel](assets/pic%201.png)',
        '',
        '![up](../shared/up.png)',
        '',
        '![abs](/pictures/abs.png)',
        '',
        '![url](file:///pictures/abs.png)',
        '',
        '![gone](assets/gone.png)',
      ].join('\n'),
      { images: { '/notes/assets/pic 1.png': pixel, '/shared/up.png': pixel, '/pictures/abs.png': pixel } },
    );
    await poll(() => pictures(page)).toEqual([
      { path: '/notes/assets/pic 1.png', drawn: true, title: null },
      { path: '/shared/up.png', drawn: true, title: null },
      { path: '/pictures/abs.png', drawn: true, title: null },
      { path: '/pictures/abs.png', drawn: true, title: null },
      { path: '/notes/assets/gone.png', drawn: false, title: 'Not found: /notes/assets/gone.png' },
    ]);
  });

  it('asks an untitled document to be saved before its relative pictures show', async () => {
    const app = await session.open({ images: { '/pictures/abs.png': pixel } });
    await app.page.click('.cm-content');
    await app.page.keyboard.press('Control+a');
    await app.page.keyboard.type('![rel](assets/pic.png) ![abs](/pictures/abs.png)');
    await poll(() => pictures(app.page)).toEqual([
      { path: '', drawn: false, title: 'Save the document to show local images' },
      { path: '/pictures/abs.png', drawn: true, title: null },
    ]);
  });
});

describe('links to files on disk', () => {
  // Paragraphs enough that the heading sits well below the first screen, and text after it to scroll it to the top.
  const other = ['# Other', ...Array.from({ length: 80 }, (_, i) => `\nParagraph ${i}.`), '\n## Far Below', ...Array.from({ length: 40 }, (_, i) => `\nAfter ${i}.`)].join('\n');
  const note = '[next](other.md#far-below) [pdf](papers/a%20paper.pdf) [gone](missing.md) [web](https://example.com/x)';

  const clickLink = (page: Page, text: string) => page.click(`.preview-pane article a:text-is("${text}")`);
  const cursorLine = (page: Page) => page.locator('.cm-activeLine').first().textContent();

  it('opens a linked note in a tab at its heading, and switches to it when it is open', async () => {
    const page = await openWithDocument(session, note, { files: { '/notes/other.md': other } });
    await clickLink(page, 'next');
    await poll(async () => (await tabNames(page)).slice(-2)).toEqual(['note.md', 'other.md']);
    await poll(() => cursorLine(page)).toBe('## Far Below');

    await page.click('.tab-bar .tab:has-text("note.md")');
    await clickLink(page, 'next');
    await poll(() => page.locator('.tab-bar .tab.active .tab-name').textContent()).toBe('other.md');
    expect((await tabNames(page)).filter((name) => name === 'other.md')).toHaveLength(1);
  });

  it('brings the heading into view in the preview when the preview is all that is shown', async () => {
    const app = await session.open({ files: { [notePath]: note, '/notes/other.md': other }, settings: { startupView: 'preview' } });
    await app.emit('file://open-external', notePath);
    const page = app.page;
    await clickLink(page, 'next');
    await poll(async () => (await tabNames(page)).slice(-2)).toEqual(['note.md', 'other.md']);
    const headingTop = () =>
      page.evaluate(() => {
        const pane = document.querySelector('.preview-pane')!;
        const heading = [...pane.querySelectorAll('h2')].find((h) => h.textContent?.includes('Far Below'));
        return heading ? Math.round(heading.getBoundingClientRect().top - pane.getBoundingClientRect().top) : null;
      });
    await poll(async () => {
      const top = await headingTop();
      return top !== null && top >= 0 && top < 5;
    }).toBe(true);
  });

  it('hands other files to the system, and says when a target is missing', async () => {
    const page = await openWithDocument(session, note, { images: { '/notes/papers/a paper.pdf': pixel } });
    await clickLink(page, 'pdf');
    await poll(async () => (await session.current.host()).shellCalls.filter((c) => c.op === 'open_local_file')).toEqual([
      expect.objectContaining({ args: { path: '/notes/papers/a paper.pdf' } }),
    ]);
    await clickLink(page, 'gone');
    await expectToast(page, 'Not found: /notes/missing.md');
    await clickLink(page, 'web');
    await poll(async () => (await session.current.host()).shellCalls.filter((c) => c.op === 'open_url')).toEqual([
      expect.objectContaining({ args: { url: 'https://example.com/x' } }),
    ]);
    expect(await tabNames(page)).not.toContain('missing.md');
  });

  it('follows a link under the editor cursor on Ctrl+click', async () => {
    const page = await openWithDocument(session, note, { files: { '/notes/other.md': other } });
    const box = (await page.locator('.cm-content .cm-line span:text-is("next")').first().boundingBox())!;
    await page.keyboard.down('Control');
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.keyboard.up('Control');

    await poll(async () => (await tabNames(page)).slice(-2)).toEqual(['note.md', 'other.md']);
    await poll(() => cursorLine(page)).toBe('## Far Below');
  });
});
