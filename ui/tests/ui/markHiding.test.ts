import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { openWithDocument, poll } from './flowHelpers';

const session = appPerTest();

const wysiwyg = { settings: { wysiwyg: true } };
const lineTexts = (page: Page) => page.locator('.cm-line').allTextContents();

/** Puts the cursor at the start of line `n` (1-based). */
async function cursorToLine(page: Page, n: number): Promise<void> {
  await page.click('.cm-content');
  await page.keyboard.press('Control+Home');
  for (let i = 1; i < n; i++) await page.keyboard.press('ArrowDown');
}

async function runCommand(page: Page, label: string): Promise<void> {
  await page.keyboard.press('Control+p');
  await page.waitForSelector('.cmd-input');
  await page.keyboard.type(label);
  await page.keyboard.press('Enter');
  await page.waitForSelector('.cmd-palette', { state: 'detached' });
}

const doc = '# Title\n\nSome **bold** and `code`\n\n> a [link](https://example.com)\n';

// A loaded machine can take a while to start Chromium and the page.
describe('WYSIWYG mark hiding', { timeout: 90_000 }, () => {
  it('hides marks on lines away from the cursor and shows them on the line it enters', async () => {
    const page = await openWithDocument(session, doc, wysiwyg);
    // A new editor starts with the cursor on the first line.
    await poll(() => lineTexts(page)).toEqual(['# Title', '', 'Some bold and code', '', ' a link', '']);
    // Line by line with the arrow keys, lines that end in a hidden mark included.
    await cursorToLine(page, 3);
    await poll(() => lineTexts(page)).toEqual(['Title', '', 'Some **bold** and `code`', '', ' a link', '']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await poll(() => lineTexts(page)).toEqual(['Title', '', 'Some bold and code', '', '> a [link](https://example.com)', '']);
    // And up again onto lines that start with a hidden mark.
    for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowUp');
    await poll(() => lineTexts(page)).toEqual(['# Title', '', 'Some bold and code', '', ' a link', '']);
    await poll(() => page.locator('.statusbar-right').textContent()).toContain('Ln 1,');
    // A selection across lines shows the source of all of them.
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await poll(() => lineTexts(page)).toEqual(['# Title', '', 'Some **bold** and `code`', '', ' a link', '']);
  });

  it('follows the setting and focus mode without a new editor', async () => {
    const page = await openWithDocument(session, doc);
    await page.evaluate(() => ((document.querySelector('.cm-editor') as HTMLElement).dataset.before = 'yes'));
    expect(await lineTexts(page)).toContain('Some **bold** and `code`');
    await runCommand(page, 'Enable WYSIWYG style');
    await poll(() => lineTexts(page)).toContain('Some bold and code');
    expect(await page.locator('.editor-pane.editor-wysiwyg').count()).toBe(1);

    await page.keyboard.press('F11');
    await poll(() => lineTexts(page)).toContain('Some **bold** and `code`');
    await page.keyboard.press('F11');
    await poll(() => lineTexts(page)).toContain('Some bold and code');

    await runCommand(page, 'Disable WYSIWYG style');
    await poll(() => lineTexts(page)).toContain('Some **bold** and `code`');
    expect(await page.locator('.cm-editor[data-before="yes"]').count()).toBe(1);
  });

  it('hides marks far down a long document once that stretch is parsed', async () => {
    const part = (i: number) => `## Part ${i}\n\nWords of part ${i} with **strong** text.\n\n`;
    const page = await openWithDocument(session, Array.from({ length: 8000 }, (_, i) => part(i)).join(''), wysiwyg);
    await poll(() => lineTexts(page)).toContain('Words of part 1 with strong text.');
    await page.locator('.cm-scroller').evaluate((el) => (el.scrollTop = el.scrollHeight * 0.7));
    const far = page.locator('.cm-line', { hasText: /^Words of part (\d{4}) with/ }).last();
    await poll(async () => Number(/part (\d+)/.exec((await far.textContent()) ?? '')?.[1] ?? 0)).toBeGreaterThan(4000);
    await poll(() => far.textContent()).toMatch(/^Words of part \d+ with strong text\.$/);
    expect(await page.locator('.cm-line', { hasText: /^Part \d{4}$/ }).count()).toBeGreaterThan(0);
  });
});
