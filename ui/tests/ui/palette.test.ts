import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { expectToast, poll, toolbarButton, typeAtEnd } from './flowHelpers';

const session = appPerTest();

async function start(setup: FakeHostSetup = {}) {
  return (await session.open(setup, { waitFor: '.cm-content' })).page;
}

const rows = (page: Page) => page.locator('.cmd-item .cmd-label').allTextContents();
const selectedRow = (page: Page) => page.locator('.cmd-item.active .cmd-label').textContent();
const paletteCount = (page: Page) => page.locator('.cmd-palette').count();

async function openPalette(page: Page) {
  await page.keyboard.press('Control+p');
  await page.waitForSelector('.cmd-input');
  await poll(() => page.evaluate(() => document.activeElement?.className)).toBe('cmd-input');
}

describe('command palette', { timeout: 90_000 }, () => {
  it('moves the selection with the arrows, filters as it is typed and runs the selection on Enter', async () => {
    const page = await start();
    await openPalette(page);
    expect((await rows(page)).slice(0, 3)).toEqual(['File: New tab', 'File: Open file…', 'File: Save']);
    expect(await selectedRow(page)).toBe('File: New tab');
    await page.keyboard.press('ArrowUp');
    expect(await selectedRow(page)).toBe('File: New tab');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await selectedRow(page)).toBe('File: Save');

    await page.keyboard.type('view');
    expect(await selectedRow(page)).toBe('View: Split view');
    await page.keyboard.press('ArrowDown');
    expect(await selectedRow(page)).toBe('View: Preview only');
    await page.keyboard.press('Enter');
    await poll(() => paletteCount(page)).toBe(0);
    await page.waitForSelector('.panes.pane-preview');
  });

  it('labels commands after the current state', async () => {
    const page = await start();
    await openPalette(page);
    await page.keyboard.type('shw otl');
    expect(await rows(page)).toEqual(['View: Show outline']);
    await page.keyboard.press('Enter');
    await poll(() => toolbarButton(page, 'Outline').getAttribute('class')).toContain('active');
    await openPalette(page);
    expect(await page.locator('.cmd-input').inputValue()).toBe('');
    await page.keyboard.type('outline');
    expect(await rows(page)).toEqual(['View: Hide outline']);
  });

  it('says so when nothing matches; Enter then runs nothing and leaves the query to be mended', async () => {
    const page = await start();
    await openPalette(page);
    await page.keyboard.type('qqqq');
    expect(await page.locator('.cmd-empty').textContent()).toBe('No matching commands.');
    expect(await page.locator('.cmd-list').count()).toBe(0);
    await page.keyboard.press('Enter');
    expect(await paletteCount(page)).toBe(1);
    expect(await page.locator('.toast').count()).toBe(0);
    for (let i = 0; i < 4; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('shw otl');
    await page.keyboard.press('Enter');
    await poll(() => paletteCount(page)).toBe(0);
    await poll(() => toolbarButton(page, 'Outline').getAttribute('class')).toContain('active');
  });

  it('keeps the focus in its field through Tab and presses on the panel, so Escape still closes it', async () => {
    const page = await start();
    await openPalette(page);
    const focused = () => page.evaluate(() => document.activeElement?.className);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    expect(await focused()).toBe('cmd-input');
    await page.locator('.cmd-input-wrap kbd').click();
    expect(await focused()).toBe('cmd-input');
    await page.keyboard.press('Escape');
    await poll(() => paletteCount(page)).toBe(0);
  });

  it('selects rows under the mouse, runs a clicked row and closes on a backdrop click or Escape', async () => {
    const page = await start();
    await openPalette(page);
    await page.locator('.cmd-item', { hasText: 'Editor only' }).hover();
    expect(await selectedRow(page)).toBe('View: Editor only');
    await page.locator('.cmd-item', { hasText: 'Editor only' }).click();
    await page.waitForSelector('.panes.pane-editor');
    expect(await paletteCount(page)).toBe(0);

    await openPalette(page);
    await page.locator('.cmd-input-wrap').click();
    expect(await paletteCount(page)).toBe(1);
    await page.mouse.click(10, 890);
    await poll(() => paletteCount(page)).toBe(0);

    await openPalette(page);
    await page.keyboard.press('Escape');
    await poll(() => paletteCount(page)).toBe(0);
    await openPalette(page);
    await page.keyboard.press('Control+p');
    await poll(() => paletteCount(page)).toBe(0);
  });

  it('keeps the selected row in view while stepping down the list', async () => {
    const page = await start();
    await page.setViewportSize({ width: 1000, height: 400 });
    await openPalette(page);
    const last = (await page.locator('.cmd-item').count()) - 1;
    for (let i = 0; i < last; i++) await page.keyboard.press('ArrowDown');
    expect(await selectedRow(page)).toBe('Help: Set as default .md opener');
    await poll(() =>
      page.evaluate(() => {
        const row = document.querySelector('.cmd-item.active')!.getBoundingClientRect();
        const list = document.querySelector('.cmd-list')!.getBoundingClientRect();
        return row.top >= list.top && row.bottom <= list.bottom;
      }),
    ).toBe(true);
  });

  it('closes before asking about a dirty tab when Close tab is chosen', async () => {
    const page = await start();
    await typeAtEnd(page, 'x');
    await page.evaluate(() => {
      const confirm = window.confirm.bind(window);
      window.confirm = (message) => {
        document.body.dataset.paletteAtConfirm = String(document.querySelector('.cmd-palette') !== null);
        return confirm(message);
      };
    });
    const questions: string[] = [];
    page.once('dialog', (d) => {
      questions.push(d.message());
      void d.dismiss();
    });
    await openPalette(page);
    await page.keyboard.type('close tab');
    await page.keyboard.press('Enter');
    await poll(() => questions).toEqual(['"Untitled" has unsaved changes. Close anyway?']);
    expect(await page.evaluate(() => document.body.dataset.paletteAtConfirm)).toBe('false');
  });

  it.each([
    ['Open Claude', 'https://claude.ai'],
    ['Open ChatGPT', 'https://chatgpt.com'],
    ['Open Perplexity', 'https://www.perplexity.ai'],
  ])('"%s" hands %s to the URL opener', async (label, url) => {
    const page = await start();
    await openPalette(page);
    await page.keyboard.type(label);
    await page.keyboard.press('Enter');
    await poll(async () => (await session.current.host()).shellCalls.filter((c) => c.op === 'open_url').map((c) => c.args.url))
      .toEqual([url]);
  });

  it('copies the active text to the clipboard, or says the clipboard refused', async () => {
    const page = await start();
    await session.current.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await openPalette(page);
    await page.keyboard.type('copy markdown');
    await page.keyboard.press('Enter');
    await expectToast(page, 'Copied to clipboard');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toContain('# Welcome to Velloran Pro');

    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('denied', 'NotAllowedError'));
    });
    await openPalette(page);
    await page.keyboard.type('copy markdown');
    await page.keyboard.press('Enter');
    await expectToast(page, 'Clipboard denied');
  });
});
