import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { poll, toolbarButton } from './flowHelpers';

// After every step that changes the tabs, the view or closes the palette, the
// keys the user types next land in the active editor. The real program is
// checked the same way with real key presses (e2e/keys.test.mjs).

const session = appPerTest();

const editorHasFocus = (page: Page) =>
  page.evaluate(() => document.activeElement?.classList.contains('cm-content') ?? false);
const tabCount = (page: Page) => page.locator('.tab').count();
const firstTabActive = async (page: Page) => (await page.locator('.tab').first().getAttribute('class'))?.includes('active');

async function twoTabs(page: Page) {
  await page.keyboard.press('Control+t');
  await poll(() => tabCount(page)).toBe(2);
}

async function openPalette(page: Page) {
  await page.keyboard.press('Control+p');
  await page.waitForSelector('.cmd-input');
}

interface Row {
  name: string;
  step: (page: Page) => Promise<void>;
  /** The state that shows the step was done. */
  done: (page: Page) => Promise<unknown>;
}

const rows: Row[] = [
  { name: 'start', step: async () => {}, done: async () => true },
  { name: 'Ctrl+T', step: (p) => p.keyboard.press('Control+t'), done: async (p) => (await tabCount(p)) === 2 },
  { name: 'Ctrl+N', step: (p) => p.keyboard.press('Control+n'), done: async (p) => (await tabCount(p)) === 2 },
  { name: 'the toolbar’s New', step: (p) => toolbarButton(p, 'New').click(), done: async (p) => (await tabCount(p)) === 2 },
  {
    name: 'the tab bar’s +',
    step: async (p) => {
      await twoTabs(p);
      await p.locator('.tab-new').click();
    },
    done: async (p) => (await tabCount(p)) === 3,
  },
  {
    name: 'Ctrl+W',
    step: async (p) => {
      await twoTabs(p);
      await p.keyboard.press('Control+w');
    },
    done: async (p) => (await tabCount(p)) === 0,
  },
  {
    name: 'the active tab’s close mark',
    step: async (p) => {
      await twoTabs(p);
      await p.locator('.tab.active .tab-close').click();
    },
    done: async (p) => (await tabCount(p)) === 0,
  },
  {
    name: 'a click on another tab',
    step: async (p) => {
      await twoTabs(p);
      await p.locator('.tab').first().click();
    },
    done: firstTabActive,
  },
  {
    name: 'Ctrl+Tab',
    step: async (p) => {
      await twoTabs(p);
      await p.keyboard.press('Control+Tab');
    },
    done: firstTabActive,
  },
  {
    name: 'Ctrl+Shift+Tab',
    step: async (p) => {
      await twoTabs(p);
      await p.keyboard.press('Control+Shift+Tab');
    },
    done: firstTabActive,
  },
  {
    name: 'Escape in the palette',
    step: async (p) => {
      await openPalette(p);
      await p.keyboard.press('Escape');
    },
    done: async (p) => (await p.locator('.cmd-palette').count()) === 0,
  },
  {
    name: 'a palette command',
    step: async (p) => {
      await openPalette(p);
      await p.keyboard.type('show outline');
      await p.keyboard.press('Enter');
    },
    done: async (p) => (await toolbarButton(p, 'Outline').getAttribute('class'))?.includes('active'),
  },
  {
    name: 'a click on the palette’s backdrop',
    step: async (p) => {
      await openPalette(p);
      await p.mouse.click(5, 5);
    },
    done: async (p) => (await p.locator('.cmd-palette').count()) === 0,
  },
  {
    name: 'Ctrl+\\ from preview only back to split view',
    step: async (p) => {
      await p.keyboard.press('Control+\\');
      await p.keyboard.press('Control+\\');
      await p.waitForSelector('.panes.pane-preview');
      await p.keyboard.press('Control+\\');
    },
    done: async (p) => (await p.locator('.panes.pane-split').count()) === 1,
  },
];

describe('keyboard focus', { timeout: 90_000 }, () => {
  it.each(rows)('is in the active editor after $name', async ({ step, done }) => {
    const page = (await session.open({}, { waitFor: '.cm-content' })).page;
    await poll(() => editorHasFocus(page)).toBe(true);
    await step(page);
    await poll(async () => Boolean(await done(page))).toBe(true);
    await poll(() => editorHasFocus(page)).toBe(true);
    await page.keyboard.type('zqx');
    await poll(() => page.locator('.cm-content').textContent()).toContain('zqx');
  });

  it('keeps what was typed before the editor existed and gives it to the document the program started with', async () => {
    // The start-up document is still being read; the window is already taking keys.
    const { page } = await session.open(
      { files: { '/docs/b.md': 'bee\n' }, startupDocument: '/docs/b.md', held: ['read_document'] },
      { waitFor: '.toolbar' },
    );
    expect(await page.locator('.cm-content').count()).toBe(0);
    await page.keyboard.type('Early wordz');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('s ');
    await page.keyboard.press('Control+b'); // a shortcut, not text
    await page.evaluate(() => window.__fakeHost.release('read_document'));
    await poll(() => page.locator('.cm-content').textContent()).toBe('Early words bee');
    await poll(() => editorHasFocus(page)).toBe(true);
    await page.keyboard.type('!');
    await poll(() => page.locator('.cm-content').textContent()).toBe('Early words !bee');
  });

  it('stays in the editor when a toolbar button is clicked, so Space types instead of pressing it again', async () => {
    const page = (await session.open({}, { waitFor: '.cm-content' })).page;
    await poll(() => editorHasFocus(page)).toBe(true);
    await page.keyboard.press('Control+End');
    await toolbarButton(page, 'Outline').click();
    await poll(() => toolbarButton(page, 'Outline').getAttribute('class')).toContain('active');
    expect(await editorHasFocus(page)).toBe(true);
    await page.keyboard.type(' q');
    await poll(() => page.locator('.cm-content').textContent()).toMatch(/ q$/);
    expect(await toolbarButton(page, 'Outline').getAttribute('class')).toContain('active');
  });

  it('stays in the palette while it is open, even when a shortcut opens a tab behind it', async () => {
    const page = (await session.open({}, { waitFor: '.cm-content' })).page;
    await openPalette(page);
    await page.keyboard.press('Control+t');
    await poll(() => tabCount(page)).toBe(2);
    expect(await page.evaluate(() => document.activeElement?.className)).toBe('cmd-input');
  });
});
