import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { openWithDocument, poll, toolbarButton } from './flowHelpers';

const session = appPerTest();

const count = (page: Page) => page.locator('.find-count').textContent();
const cursorText = (page: Page) => page.locator('.statusbar-right').textContent();
const findField = (page: Page) => page.locator('.find-input[placeholder="Find"]');
const replaceField = (page: Page) => page.locator('.find-input[placeholder="Replace"]');
const editorText = async (page: Page) => (await page.locator('.cm-line').allTextContents()).join('\n');
const fieldHasFocus = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('placeholder') ?? null);

/** Opens the panel from the toolbar and waits until its find field has the focus. */
async function openPanel(page: Page): Promise<void> {
  await toolbarButton(page, 'Find & replace').click();
  await poll(() => fieldHasFocus(page)).toBe('Find');
}

// A loaded machine can take a while to start Chromium and the page.
describe('find and replace panel', { timeout: 90_000 }, () => {
  it('counts matches and steps through them with Enter, wrapping at the end', async () => {
    const page = await openWithDocument(session, 'banana\n');
    await openPanel(page);
    expect(await count(page)).toBe('');
    await page.keyboard.type('a');
    await poll(() => count(page)).toBe('3 matches');
    // Each match selected ends after its "a": columns 3, 5, 7, then the first again.
    for (const column of ['3', '5', '7', '3']) {
      await page.keyboard.press('Enter');
      await poll(() => cursorText(page)).toMatch(new RegExp(`Col ${column}(?!\\d)`));
    }
    await page.keyboard.press('Shift+Enter');
    await poll(() => cursorText(page)).toContain('Col 7');
    expect(await fieldHasFocus(page)).toBe('Find');
  });

  it('keeps its text and options through Escape and Ctrl+F, and hands its query to F3 while closed', async () => {
    const page = await openWithDocument(session, 'one cat catalog cat\n');
    await openPanel(page);
    await page.keyboard.type('cat');
    await page.click('.find-flag[title="Whole word"]');
    await poll(() => count(page)).toBe('2 matches');
    await page.keyboard.press('Escape');
    await poll(() => page.locator('.find-panel').count()).toBe(0);
    // The focus goes back to the editor, where the panel's query still drives F3.
    await poll(() => page.evaluate(() => document.activeElement?.classList.contains('cm-content'))).toBe(true);
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('F3');
    await poll(() => cursorText(page)).toContain('Col 8');
    await page.keyboard.press('F3');
    await poll(() => cursorText(page)).toContain('Col 20');

    await page.keyboard.press('Control+f');
    await poll(() => fieldHasFocus(page)).toBe('Find');
    expect(await findField(page).inputValue()).toBe('cat');
    expect(await page.locator('.find-flag.active').allTextContents()).toEqual(['⟦W⟧']);
    expect(await count(page)).toBe('2 matches');
    // Ctrl+F in the editor opened the editor's own search panel too; it must not cover this one.
    expect(await page.locator('.cm-panels-top .cm-search').count()).toBe(1);
    await page.click('.find-flag[title="Regex"]', { timeout: 5_000 });
    await poll(() => page.locator('.find-flag.active').allTextContents()).toEqual(['⟦W⟧', '.*']);
  });

  it('replaces every match with nothing in one step that one undo takes back', async () => {
    const page = await openWithDocument(session, 'banana band\n');
    await openPanel(page);
    await page.keyboard.type('an');
    await page.click('.find-arrow[title="Show replace"]');
    await page.waitForSelector('.find-arrow[title="Hide replace"]');
    expect(await replaceField(page).inputValue()).toBe('');
    await page.click('button[title="Replace all"]');
    await poll(() => editorText(page)).toBe('ba bd\n');
    await poll(() => count(page)).toBe('0 matches');
    await page.click('.cm-content');
    await page.keyboard.press('Control+z');
    await poll(() => editorText(page)).toBe('banana band\n');
    await poll(() => count(page)).toBe('3 matches');
  });

  it('replaces the next match in two presses and uses the regular-expression groups', async () => {
    const page = await openWithDocument(session, 'x1 x2\n');
    await openPanel(page);
    await page.keyboard.type('x(\\d)');
    await page.click('.find-flag[title="Regex"]');
    await page.click('.find-arrow[title="Show replace"]');
    await replaceField(page).fill('y$1$1');
    await page.click('button[title="Replace next"]');
    // The first press selects the match, the second replaces it and selects the next.
    await poll(() => cursorText(page)).toContain('Col 3');
    expect(await editorText(page)).toBe('x1 x2\n');
    await page.click('button[title="Replace next"]');
    await poll(() => editorText(page)).toBe('y11 x2\n');
  });

  it('acts on the active tab after a switch', async () => {
    const app = await session.open({ files: { '/notes/a.md': 'aaa\n', '/notes/b.md': 'b a b\n' } });
    const page = app.page;
    await app.emit('file://open-external', '/notes/a.md');
    await app.emit('file://open-external', '/notes/b.md');
    await poll(() => page.locator('.tab').count()).toBe(3);
    await openPanel(page);
    await page.keyboard.type('a');
    await poll(() => count(page)).toBe('1 match');
    await page.click('.tab:has-text("a.md")');
    await poll(() => editorText(page)).toBe('aaa\n');
    await poll(() => count(page)).toBe('3 matches');
    await page.click('.find-arrow[title="Show replace"]');
    await replaceField(page).fill('z');
    await page.click('button[title="Replace all"]');
    await poll(() => editorText(page)).toBe('zzz\n');
    await page.click('.tab:has-text("b.md")');
    await poll(() => editorText(page)).toBe('b a b\n');
    expect(await count(page)).toBe('1 match');
  });

  it('opens from the palette and closes from its button, and is gone in focus mode with its texts', async () => {
    const page = await openWithDocument(session, 'some text\n');
    await page.keyboard.press('Control+p');
    await page.keyboard.type('Find & replace');
    await page.keyboard.press('Enter');
    await poll(() => fieldHasFocus(page)).toBe('Find');
    await page.keyboard.type('text');
    await page.click('button[title="Close (Esc)"]');
    await poll(() => page.locator('.find-panel').count()).toBe(0);

    await page.keyboard.press('Control+f');
    await poll(() => findField(page).inputValue()).toBe('text');
    await page.keyboard.press('F11');
    await poll(() => page.locator('.find-panel').count()).toBe(0);
    // Leaving focus mode brings the open panel back, with its texts started afresh.
    await page.keyboard.press('F11');
    await poll(() => findField(page).count()).toBe(1);
    expect(await findField(page).inputValue()).toBe('');
  });
});
