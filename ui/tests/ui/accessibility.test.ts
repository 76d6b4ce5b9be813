import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { notePath, openWithDocument, poll, toolbarButton } from './flowHelpers';

// What a screen reader and a keyboard-only user meet: the roles, names and
// states of the window's controls, and the keys that move between them. The
// real program is checked through its accessibility bus and with real key
// presses (e2e/accessibility.test.mjs, e2e/shared_program/keyboard.mjs).

const session = appPerTest();

/** Every pane open, two tabs, the opened note active and edited: all the window's parts on screen. */
async function fullWindow(): Promise<Page> {
  // Wide enough for the preview beside four panes; a narrower row gives it up.
  const { page, emit } = await session.open({ files: { [notePath]: '# Plan' } }, { viewport: { width: 2200, height: 900 } });
  await emit('file://open-external', notePath);
  await page.waitForFunction(() => document.querySelector('.cm-content')?.textContent === '# Plan');
  for (const label of ['Sidebar', 'Vault', 'Outline', 'AI tools']) await toolbarButton(page, label).click();
  expect(await page.locator('.tab').count()).toBe(2);
  await page.locator('.cm-content').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' draft');
  await poll(() => page.locator('.tab.active .tab-dot').count()).toBe(1);
  return page;
}

/** The part of the window the focus is in, named as a screen reader names it. */
const focusedPart = (page: Page) =>
  page.evaluate(() => {
    const at = document.activeElement;
    if (!at || at === document.body) return 'nowhere';
    const part = at.closest('[role="toolbar"], .tab-bar, [role="region"], .cm-content');
    if (!part) return `outside: ${at.outerHTML.slice(0, 60)}`;
    if (part.matches('.tab-bar')) return 'tab bar';
    return part.getAttribute('aria-label') ?? part.className;
  });

const focusedName = (page: Page) =>
  page.evaluate(() => {
    const at = document.activeElement;
    return at?.getAttribute('aria-label') ?? at?.className ?? null;
  });

describe('roles and names', () => {
  it('names the window’s parts and controls, with their states', async () => {
    const page = await fullWindow();

    const toolbar = page.getByRole('toolbar', { name: 'Toolbar' });
    expect(await toolbar.getByRole('button', { name: 'Outline' }).getAttribute('aria-pressed')).toBe('true');
    expect(await toolbar.getByRole('button', { name: 'Focus mode' }).getAttribute('aria-pressed')).toBe('false');
    // A plain command has no pressed state to announce.
    expect(await toolbar.getByRole('button', { name: 'Save', exact: true }).getAttribute('aria-pressed')).toBeNull();

    const tabs = page.getByRole('tablist', { name: 'Open documents' }).getByRole('tab');
    const names = await page.locator('.tab-name').allTextContents();
    expect(await tabs.evaluateAll((all) => all.map((t) => [t.getAttribute('aria-label'), t.getAttribute('aria-selected')]))).toEqual([
      [names[0], 'false'],
      [`${names[1]}, unsaved`, 'true'],
    ]);
    for (const name of names) await expect(page.getByRole('button', { name: `Close ${name}`, exact: true }).count()).resolves.toBe(1);

    for (const region of ['Recent Files', 'Vault', 'Outline', 'Preview', 'AI Assist']) {
      expect(await page.getByRole('region', { name: region, exact: true }).count(), region).toBe(1);
    }
    const editor = page.getByRole('textbox', { name: 'Editor', exact: true });
    expect(await editor.getAttribute('aria-multiline')).toBe('true');
    expect(await editor.textContent()).toBe('# Plan draft');

    const status = page.getByRole('contentinfo', { name: 'Status bar' });
    expect(await status.textContent()).toMatch(/3 words.*12 chars.*Ln 1, Col 13/);
    expect(await status.getByRole('img', { name: 'View mode: Split view' }).count()).toBe(1);

    // The toast's live region is there before any message, so the first one is announced.
    const toasts = page.getByRole('status');
    expect(await toasts.getAttribute('aria-live')).toBe('polite');
    expect(await toasts.textContent()).toBe('');
    await page.keyboard.press('Control+p');
    await page.keyboard.type('copy markdown');
    await page.keyboard.press('Enter');
    await poll(() => toasts.textContent()).toMatch(/^(Copied to clipboard|Clipboard denied)$/);
  });

  it('makes the palette a combo box whose list reports the active row', async () => {
    const page = await openWithDocument(session, 'Text');
    await page.keyboard.press('Control+p');
    const dialog = page.getByRole('dialog', { name: 'Command palette' });
    expect(await dialog.getAttribute('aria-modal')).toBe('true');
    const box = dialog.getByRole('combobox', { name: 'Command' });
    const active = () =>
      box.evaluate((input) => document.getElementById(input.getAttribute('aria-activedescendant') ?? '')?.getAttribute('aria-selected'));
    const activeText = () =>
      box.evaluate((input) => document.getElementById(input.getAttribute('aria-activedescendant') ?? '')?.textContent);
    expect(await box.getAttribute('aria-controls')).toBe(await dialog.getByRole('listbox').getAttribute('id'));
    expect(await active()).toBe('true');
    const first = await activeText();
    await page.keyboard.press('ArrowDown');
    expect(await active()).toBe('true');
    expect(await activeText()).not.toBe(first);
    await page.keyboard.type('zzzzqqq');
    expect(await box.getAttribute('aria-activedescendant')).toBeNull();
    expect(await box.getAttribute('aria-expanded')).toBe('false');
  });

  it('names the dialogs by their titles and the slash menu and find panel by what they do', async () => {
    const page = await openWithDocument(session, 'Text');
    await page.keyboard.press('Control+,');
    const settings = page.getByRole('dialog', { name: 'Settings' });
    expect(await settings.getAttribute('aria-modal')).toBe('true');
    expect(await settings.getByRole('button', { pressed: true }).allTextContents()).toHaveLength(2);
    await settings.getByRole('button', { name: 'Editor', exact: true }).click();
    expect(await settings.getByRole('button', { name: 'Word wrap' }).getAttribute('aria-pressed')).toMatch(/^(true|false)$/);
    const fontSize = settings.getByRole('slider', { name: 'Font size' });
    expect(await fontSize.inputValue()).toMatch(/^\d+$/);
    await page.keyboard.press('Escape');

    await page.locator('.cm-content').click();
    await page.keyboard.press('End');
    await page.keyboard.type('\n/');
    const menu = page.getByRole('listbox', { name: 'Insert' });
    const editor = page.getByRole('textbox', { name: 'Editor' });
    const pointed = () =>
      editor.evaluate((content) => document.getElementById(content.getAttribute('aria-activedescendant') ?? '')?.getAttribute('aria-selected'));
    await poll(() => menu.count()).toBe(1);
    expect(await pointed()).toBe('true');
    const before = await editor.getAttribute('aria-activedescendant');
    await page.keyboard.press('ArrowDown');
    await poll(() => editor.getAttribute('aria-activedescendant')).not.toBe(before);
    expect(await pointed()).toBe('true');
    await page.keyboard.press('Escape');
    await poll(() => editor.getAttribute('aria-activedescendant')).toBeNull();

    await page.keyboard.press('Control+f');
    const find = page.getByRole('search', { name: 'Find and replace' });
    await poll(() => find.getByRole('textbox', { name: 'Find' }).count()).toBe(1);
    const matchCase = find.getByRole('button', { name: 'Match case' });
    expect(await matchCase.getAttribute('aria-pressed')).toBe('false');
    await matchCase.click();
    await poll(() => matchCase.getAttribute('aria-pressed')).toBe('true');
  });
});

describe('keyboard only', () => {
  it('F6 and Shift+F6 visit the window’s parts in order, wrapping', async () => {
    const page = await fullWindow();
    const order = ['Toolbar', 'tab bar', 'Recent Files', 'Vault', 'Outline', 'Editor', 'Preview', 'AI Assist'];
    expect(await focusedPart(page)).toBe('Editor');
    const forward = [];
    for (let i = 0; i < order.length; i++) {
      await page.keyboard.press('F6');
      forward.push(await focusedPart(page));
    }
    expect(forward).toEqual([...order.slice(6), ...order.slice(0, 6)]);
    const backward = [];
    for (let i = 0; i < order.length; i++) {
      await page.keyboard.press('Shift+F6');
      backward.push(await focusedPart(page));
    }
    expect(backward).toEqual([...order].reverse().slice(3).concat([...order].reverse().slice(0, 3)));
  });

  it('moves along the toolbar and the tab bar with the arrows, one Tab stop each', async () => {
    const page = await fullWindow();
    for (let i = 0; i < 4; i++) await page.keyboard.press('Shift+F6');
    expect(await focusedPart(page)).toBe('tab bar');
    expect(await focusedName(page)).toMatch(/, unsaved$/);
    await page.keyboard.press('Shift+F6');
    expect(await focusedName(page)).toBe('Sidebar');
    await page.keyboard.press('ArrowRight');
    expect(await focusedName(page)).toBe('New');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    expect(await focusedName(page)).toBe('Export DOCX');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    expect(await focusedName(page)).toBe('Open');
    // One Tab leaves the toolbar for the tab bar, one Shift+Tab comes back to where the arrows left it.
    await page.keyboard.press('Tab');
    expect(await focusedPart(page)).toBe('tab bar');
    await page.keyboard.press('Shift+Tab');
    expect(await focusedName(page)).toBe('Open');

    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowLeft');
    const names = await page.locator('.tab-name').allTextContents();
    expect(await focusedName(page)).toBe(names[0]);
    // Choosing a tab is choosing what to write in: the keys go on to its editor.
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.tab').first().getAttribute('class')).toBe('tab active');
    await poll(() => focusedPart(page)).toBe('Editor');
    for (let i = 0; i < 4; i++) await page.keyboard.press('Shift+F6');
    expect(await focusedName(page)).toBe(names[0]);
    await page.keyboard.press('End');
    expect(await focusedName(page)).toBe('New tab');
  });

  it('gives the focus back to where a dialog or the palette was opened from', async () => {
    const page = await fullWindow();
    for (let i = 0; i < 5; i++) await page.keyboard.press('Shift+F6');
    expect(await focusedName(page)).toBe('Sidebar');
    await page.keyboard.press('End');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowLeft');
    expect(await focusedName(page)).toBe('Settings');
    await page.keyboard.press('Enter');
    const dialog = page.locator('.settings-modal');
    await poll(() => dialog.count()).toBe(1);
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press(i % 3 === 0 ? 'Shift+Tab' : 'Tab');
      expect(await page.evaluate(() => !!document.activeElement?.closest('.settings-modal'))).toBe(true);
    }
    await page.keyboard.press('Escape');
    await poll(() => dialog.count()).toBe(0);
    expect(await focusedName(page)).toBe('Settings');

    for (let i = 0; i < 6; i++) await page.keyboard.press('ArrowLeft');
    expect(await focusedName(page)).toBe('Command palette');
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.cmd-palette').count()).toBe(1);
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.className)).toBe('cmd-input');
    await page.keyboard.press('Escape');
    await poll(() => page.locator('.cmd-palette').count()).toBe(0);
    expect(await focusedName(page)).toBe('Command palette');

    // Opened from the editor, the palette gives the keys back to the editor.
    await page.locator('.cm-content').click();
    await page.keyboard.press('Control+p');
    await poll(() => page.locator('.cmd-palette').count()).toBe(1);
    await page.keyboard.press('Escape');
    await poll(() => focusedPart(page)).toBe('Editor');
  });

  it('rings the focused control in the accent colour', async () => {
    const page = await fullWindow();
    const ring = () =>
      page.evaluate(() => {
        const style = getComputedStyle(document.activeElement!);
        const accent = document.createElement('span');
        accent.style.color = 'var(--accent)';
        document.body.append(accent);
        const colour = getComputedStyle(accent).color;
        accent.remove();
        return { style: style.outlineStyle, width: style.outlineWidth, matches: style.outlineColor === colour };
      });
    for (const presses of [1, 2, 3]) {
      // The preview, the AI pane and the toolbar: a region and a button.
      await page.keyboard.press('F6');
      expect(await ring(), `after ${presses} F6`).toEqual({ style: 'solid', width: '2px', matches: true });
    }
  });
});
