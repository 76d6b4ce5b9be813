import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { notePath, openWithDocument, poll, tabNames } from './flowHelpers';

const session = appPerTest();

const mode = (page: Page) => page.locator('.statusbar-vim-mode').allTextContents();
const text = (page: Page) => page.evaluate(() => window.__fakeHost.state.files);
const editorText = (page: Page) =>
  page.$$eval('.cm-content .cm-line', (lines) => lines.map((line) => line.textContent).join('\n'));
const saves = async () =>
  (await session.current.host()).calls.filter((call) => call.command === 'save_document').map((call) => call.args);

async function runFromPalette(page: Page, query: string, row: string) {
  await page.keyboard.press('Control+p');
  await page.waitForSelector('.cmd-input');
  await page.keyboard.type(query);
  expect(await page.locator('.cmd-item .cmd-label').allTextContents()).toEqual([row]);
  await page.keyboard.press('Enter');
  await poll(() => page.locator('.cmd-palette').count()).toBe(0);
}

describe('Vim keys', { timeout: 90_000 }, () => {
  it('switch on from the palette, fetched only then, and drive modes, the status bar, :w and /', async () => {
    const app = await session.open({ files: { [notePath]: 'first line\nsecond needle line' } }, { waitFor: '.cm-content' });
    const scripts: string[] = [];
    app.page.on('request', (request) => scripts.push(request.url()));
    await app.emit('file://open-external', notePath);
    const page = app.page;
    await poll(() => editorText(page)).toBe('first line\nsecond needle line');
    expect(await mode(page)).toEqual([]);
    expect(scripts.filter((url) => url.includes('vimKeys'))).toEqual([]);

    await runFromPalette(page, 'vim', 'Edit: Enable Vim keys');
    await poll(() => mode(page)).toEqual(['NORMAL']);
    expect(scripts.filter((url) => url.includes('vimKeys'))).toHaveLength(1);
    expect((await app.host()).settings).toMatchObject({ vimKeys: true });

    await page.click('.cm-content .cm-line >> nth=0');
    await page.keyboard.press('0');
    // Normal mode: letters are commands, not text.
    await page.keyboard.press('x');
    await poll(() => editorText(page)).toBe('irst line\nsecond needle line');
    await page.keyboard.press('i');
    await poll(() => mode(page)).toEqual(['INSERT']);
    await page.keyboard.type('F');
    await page.keyboard.press('Escape');
    await poll(() => mode(page)).toEqual(['NORMAL']);
    await poll(() => editorText(page)).toBe('First line\nsecond needle line');
    await page.keyboard.press('v');
    await poll(() => mode(page)).toEqual(['VISUAL']);
    await page.keyboard.press('Escape');
    await poll(() => mode(page)).toEqual(['NORMAL']);

    await page.keyboard.type('/needle');
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.statusbar-cursor').textContent()).toBe('Ln 2, Col 8');

    await page.keyboard.type(':w');
    await page.keyboard.press('Enter');
    await poll(() => saves()).toHaveLength(1);
    await poll(async () => (await text(page))[notePath]).toBe('First line\nsecond needle line');
  });

  it('leaves the program its Ctrl keys in insert mode, and switches off again', async () => {
    const page = await openWithDocument(session, 'some text', { settings: { vimKeys: true } });
    await poll(() => mode(page)).toEqual(['NORMAL']);
    await page.click('.cm-content');
    await page.keyboard.press('A');
    await poll(() => mode(page)).toEqual(['INSERT']);
    // In insert mode Vim's Ctrl+T would indent; the new tab's editor starts in
    // normal mode, where Vim would hold Ctrl+W idle.
    await page.keyboard.press('Control+s');
    await poll(() => saves()).toHaveLength(1);
    const tabs = (await tabNames(page)).length;
    await page.keyboard.press('Control+t');
    await poll(async () => (await tabNames(page)).length).toBe(tabs + 1);
    await page.keyboard.press('Control+w');
    await poll(async () => (await tabNames(page)).length).toBe(tabs);
    await poll(() => editorText(page)).toBe('some text');

    await runFromPalette(page, 'vim', 'Edit: Disable Vim keys');
    await poll(() => mode(page)).toEqual([]);
    await page.click('.cm-content');
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    await poll(() => editorText(page)).toBe('some textx');
  });
});
