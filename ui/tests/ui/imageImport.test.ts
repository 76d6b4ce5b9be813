import { describe, expect, it, vi } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { expectToast, openWithDocument, poll, tabNames } from './flowHelpers';

vi.setConfig({ testTimeout: 90_000 });

const session = appPerTest();

// A 1×1 PNG.
const pixel = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';
const pastedLink = /!\[\]\(assets\/image-\d{8}-\d{6}\.png\)/;

const lines = (page: Page) => page.locator('.cm-content .cm-line').allTextContents();

/** Puts the cursor `offset` characters into the line that reads `line`. */
async function placeCursor(page: Page, line: string, offset: number): Promise<void> {
  await page.evaluate(
    ([text, at]) => {
      const element = [...document.querySelectorAll('.cm-content .cm-line')].find((l) => l.textContent === text)!;
      const range = document.createRange();
      range.setStart(element.firstChild!, at as number);
      range.collapse(true);
      getSelection()!.removeAllRanges();
      getSelection()!.addRange(range);
      (document.querySelector('.cm-content') as HTMLElement).focus();
    },
    [line, offset] as const,
  );
}

/**
 * A paste of one PNG (and, when given, some plain text) into the editor, as
 * a browser's clipboard hands it over; with `png` null, an empty paste, as
 * WebKitGTK hands over a clipboard that holds only a picture.
 */
function pastePicture(page: Page, text = '', png: string | null = pixel): Promise<void> {
  return page.evaluate(
    ([picture, plain]) => {
      const data = new DataTransfer();
      if (plain) data.setData('text/plain', plain);
      if (picture) data.items.add(new File([Uint8Array.from(atob(picture), (c) => c.charCodeAt(0))], 'image.png', { type: 'image/png' }));
      document.querySelector('.cm-content')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    },
    [png, text] as const,
  );
}

describe('pasting and dropping pictures', () => {
  it('saves a pasted picture in the image folder and links it at the cursor', async () => {
    const page = await openWithDocument(session, '# Note\n\nbefore after');
    await placeCursor(page, 'before after', 'before '.length);
    await pastePicture(page);
    await poll(() => lines(page)).toEqual(['# Note', '', expect.stringMatching(/^before !\[\]\(assets\/image-\d{8}-\d{6}\.png\)after$/)]);
    const host = await session.current.host();
    const [path] = Object.keys(host.binaryFiles);
    expect(path).toMatch(/^\/notes\/assets\/image-\d{8}-\d{6}\.png$/);
    expect(Buffer.from(host.binaryFiles[path]).toString('base64')).toBe(pixel);
  });

  it('takes the picture from the host when the web view hands over an empty paste', async () => {
    const page = await openWithDocument(session, 'shot: ', { clipboardImage: pixel });
    await placeCursor(page, 'shot: ', 6);
    await pastePicture(page, '', null);
    await poll(() => lines(page)).toEqual([expect.stringMatching(new RegExp(`^shot: ${pastedLink.source}$`))]);
    const host = await session.current.host();
    expect(Object.values(host.binaryFiles).map((bytes) => Buffer.from(bytes).toString('base64'))).toEqual([pixel]);
  });

  it('puts in nothing for an empty paste when the clipboard holds no picture either', async () => {
    const page = await openWithDocument(session, 'text');
    await placeCursor(page, 'text', 4);
    await pastePicture(page, '', null);
    await poll(async () => (await session.current.host()).shellCalls.map((call) => call.op)).toContain('clipboard_image');
    expect(await lines(page)).toEqual(['text']);
    expect(await page.locator('.toast').count()).toBe(0);
  });

  it('lets pasted text win over the bitmap an office program puts beside it', async () => {
    const page = await openWithDocument(session, 'x');
    await placeCursor(page, 'x', 1);
    await pastePicture(page, ' and text');
    await poll(() => lines(page)).toEqual(['x and text']);
    expect(Object.keys((await session.current.host()).binaryFiles)).toEqual([]);
  });

  it('saves an untitled document first, and inserts nothing when that is cancelled', async () => {
    const app = await session.open({ saveDialog: [null, '/notes/new.md'], folders: ['/notes'] });
    await app.page.click('.cm-content');
    await app.page.keyboard.press('Control+a');
    await app.page.keyboard.type('shot: ');
    await pastePicture(app.page);
    await poll(async () => (await app.host()).saveDialog.length).toBe(1);
    expect(await lines(app.page)).toEqual(['shot: ']);
    expect(Object.keys((await app.host()).binaryFiles)).toEqual([]);

    await pastePicture(app.page);
    await poll(() => lines(app.page)).toEqual([expect.stringMatching(new RegExp(`^shot: ${pastedLink.source}$`))]);
    expect(Object.keys((await app.host()).binaryFiles)).toEqual([expect.stringMatching(/^\/notes\/assets\/image-/)]);
  });

  it('says why a picture could not be saved and inserts nothing', async () => {
    const page = await openWithDocument(session, 'text', { failures: { save_image: 'Permission denied (os error 13)' } });
    await placeCursor(page, 'text', 4);
    await pastePicture(page);
    await expectToast(page, 'Could not save the image: Permission denied (os error 13)');
    expect(await lines(page)).toEqual(['text']);
  });

  it('copies pictures dragged from the file manager to the drop point, one per line, and opens dropped notes', async () => {
    const page = await openWithDocument(session, 'first line\nsecond line', {
      images: { '/home/me/Pictures/my cat.png': pixel, '/home/me/Pictures/dog.png': pixel },
      files: { '/home/me/other.md': '# Other' },
    });
    await placeCursor(page, 'first line', 0);
    const box = (await page.locator('.cm-line', { hasText: 'second line' }).boundingBox())!;
    await page.evaluate(
      ({ x, y }) => {
        const data = new DataTransfer();
        data.setData(
          'text/uri-list',
          'file:///home/me/Pictures/my%20cat.png\r\nfile:///home/me/other.md\r\nfile:///home/me/Pictures/dog.png\r\n',
        );
        document
          .elementFromPoint(x, y)!
          .dispatchEvent(new DragEvent('drop', { dataTransfer: data, clientX: x, clientY: y, bubbles: true, cancelable: true }));
      },
      { x: box.x + 1, y: box.y + box.height / 2 },
    );
    await poll(() => tabNames(page)).toContain('other.md');
    await page.locator('.tab-bar .tab', { hasText: 'note.md' }).click();
    await poll(() => lines(page)).toEqual(['first line', '![](assets/my%20cat.png)', '![](assets/dog.png)second line']);
    expect(Object.keys((await session.current.host()).binaryFiles).sort()).toEqual(['/notes/assets/dog.png', '/notes/assets/my cat.png']);
  });
});

