import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { openWithDocument, poll, typeAtEnd } from './flowHelpers';

const session = appPerTest();

const menuLabels = (page: Page) => page.locator('.slash-menu .slash-label').allTextContents();
const activeLabel = (page: Page) => page.locator('.slash-item.active .slash-label').textContent();
const cursorText = (page: Page) => page.locator('.statusbar-right').textContent();
const lineTexts = (page: Page) => page.locator('.cm-line').allTextContents();

/** The menu's box and the caret's, in window coordinates. */
const boxes = (page: Page) =>
  page.evaluate(() => {
    const rect = (selector: string) => {
      const r = document.querySelector(selector)!.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    };
    return { menu: rect('.slash-menu'), caret: rect('.cm-cursor-primary'), width: innerWidth, height: innerHeight };
  });

// A loaded machine can take a while to start Chromium and the page.
describe('slash menu', { timeout: 90_000 }, () => {
  it('replaces "/tab" with a table on Enter and leaves the cursor at the start of its empty row', async () => {
    const page = await openWithDocument(session, 'intro\n');
    await typeAtEnd(page, '/tab');
    await poll(() => menuLabels(page)).toEqual(['Table']);
    const { menu, caret } = await boxes(page);
    // Drawn just under the cursor, at its left edge. The drawn caret's height
    // depends on the fonts installed and on when they loaded, so the gap is
    // checked loosely: the menu never covers the caret and is not far below it.
    expect(menu.top - caret.bottom).toBeGreaterThanOrEqual(-1);
    expect(menu.top - caret.bottom).toBeLessThan(8);
    expect(Math.abs(menu.left - caret.left)).toBeLessThan(2);

    await page.keyboard.press('Enter');
    await poll(() => page.locator('.slash-menu').count()).toBe(0);
    await page.keyboard.type('x');
    expect(await lineTexts(page)).toEqual([
      'intro',
      '| Column 1 | Column 2 | Column 3 |',
      '|---|---|---|',
      'x| | | |',
      '',
    ]);
    // One undo step takes the whole insertion back, leaving the typed trigger.
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await poll(() => lineTexts(page)).toEqual(['intro', '/tab']);
  });

  it('stops the highlight at the last entry shown and keeps the arrows from the editor', async () => {
    const page = await openWithDocument(session, 'first line\n\nlast line');
    await page.click('.cm-content');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.type('/');
    await poll(() => menuLabels(page)).toHaveLength(10);
    await poll(() => cursorText(page)).toContain('Ln 2, Col 2');
    for (let i = 0; i < 12; i++) await page.keyboard.press('ArrowDown');
    expect(await activeLabel(page)).toBe('Numbered list');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowUp');
    expect(await activeLabel(page)).toBe('Inline code');
    expect(await cursorText(page)).toContain('Ln 2, Col 2');

    // Typing narrows the list and the highlight starts again at the top.
    await page.keyboard.type('h');
    await poll(() => activeLabel(page)).toBe('Heading 1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    await poll(() => lineTexts(page)).toEqual(['first line', '## ', 'last line']);
  });

  it('leaves every key to the editor when the query matches nothing', async () => {
    const page = await openWithDocument(session, 'above\n');
    await typeAtEnd(page, '/z');
    await poll(() => page.locator('.slash-menu').count()).toBe(1);
    await page.keyboard.type('z');
    await poll(() => page.locator('.slash-menu').count()).toBe(0);
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Tab');
    await poll(() => lineTexts(page)).toEqual(['above', '  /zz', '']);
  });

  it.each([
    ['word/h', 0],
    ['word /h', 1],
  ])('%j opens %i menus', async (typed, menus) => {
    const page = await openWithDocument(session, 'start\n');
    await typeAtEnd(page, ` ${typed}`);
    await poll(() => lineTexts(page)).toContain(` ${typed}`);
    // Give a wrongly opened menu its measure pass before looking.
    await page.evaluate(() => new Promise(requestAnimationFrame));
    expect(await page.locator('.slash-menu').count()).toBe(menus);
  });

  it('picks an entry with the mouse and gives the focus back to the editor', async () => {
    const page = await openWithDocument(session, 'text\n');
    await typeAtEnd(page, 'say /');
    await page.hover('.slash-item:has-text("Bold")');
    await poll(() => activeLabel(page)).toBe('Bold');
    await page.click('.slash-item:has-text("Bold")');
    await poll(() => lineTexts(page)).toContain('say **bold text**');
    // The cursor stands before the closing stars, with nothing selected.
    await page.keyboard.type('!');
    await poll(() => lineTexts(page)).toContain('say **bold text!**');
  });

  it('closes on Escape and opens again on the next key; in focus mode Escape also leaves focus mode', async () => {
    const page = await openWithDocument(session, 'text\n');
    await typeAtEnd(page, '/');
    await page.waitForSelector('.slash-menu');
    await page.keyboard.press('Escape');
    await poll(() => page.locator('.slash-menu').count()).toBe(0);
    await page.keyboard.type('q');
    await page.waitForSelector('.slash-menu');

    await page.keyboard.press('F11');
    await page.waitForSelector('.app.focus-active');
    await page.keyboard.type('u');
    await page.waitForSelector('.slash-menu');
    await page.keyboard.press('Escape');
    await poll(() => page.locator('.app.focus-active').count()).toBe(0);
    expect(await page.locator('.slash-menu').count()).toBe(0);
    expect(await lineTexts(page)).toContain('/qu');
  });

  it('closes when the editor loses the focus, so its keys go where the user types', async () => {
    const page = await openWithDocument(session, 'text\n');
    await typeAtEnd(page, '/');
    await page.waitForSelector('.slash-menu');
    await page.click('.toolbar [aria-label="Find & replace"]');
    await poll(() => page.evaluate(() => document.activeElement?.getAttribute('placeholder'))).toBe('Find');
    await poll(() => page.locator('.slash-menu').count()).toBe(0);
    await page.keyboard.type('te');
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.find-count').textContent()).toBe('1 match');
    expect(await lineTexts(page)).toEqual(['text', '/']);
  });

  it('stays inside the window: above the line near the bottom, shifted left near the right edge', async () => {
    const long = Array.from({ length: 200 }, (_, i) => `line ${i}`).join('\n');
    // Unwrapped, so a long line runs to the pane's right edge.
    const page = await openWithDocument(session, long, { settings: { wordWrap: false } });
    await page.setViewportSize({ width: 700, height: 500 });
    await page.click('.view-toggle [aria-label="Editor only"]');
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' ' + 'w'.repeat(100) + ' /');
    await page.waitForSelector('.slash-menu');
    await poll(async () => {
      const { menu, caret, width, height } = await boxes(page);
      return {
        // The text ends near the bottom right, where a menu under the cursor would not fit.
        wouldOverflow: caret.bottom + 300 > height && caret.left + 280 > width,
        inside: menu.left >= 0 && menu.right <= width && menu.top >= 0 && menu.bottom <= height,
        above: menu.bottom <= caret.top,
      };
    }).toEqual({ wouldOverflow: true, inside: true, above: true });
  });
});
