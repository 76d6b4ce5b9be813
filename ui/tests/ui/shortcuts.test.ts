import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, type App } from './harness/browser';
import type { FakeHostState } from './harness/fakeHost';
import { fileName, poll, toolbarButton, watchDefaultPrevented } from './flowHelpers';

let browser: Browser;
let app: App;
beforeAll(async () => {
  browser = await launchBrowser();
  app = await openApp(
    browser,
    { files: { '/docs/a.md': 'a' }, openDialog: ['/docs/a.md'], folders: ['/docs'] },
    { waitFor: '.cm-content' },
  );
});
afterAll(async () => {
  await app?.close();
  await browser?.close();
});

interface Row {
  keys: string;
  /** Steps that put the page in the state the row needs. */
  before?: (page: Page) => Promise<void>;
  effect: (page: Page, host: () => Promise<FakeHostState>) => Promise<void>;
  prevented: boolean;
}

const activeTabIndex = (page: Page) =>
  page.evaluate(() => [...document.querySelectorAll('.tab')].findIndex((t) => t.classList.contains('active')));
const shellOps = async (host: () => Promise<FakeHostState>) => (await host()).shellCalls.map((c) => c.op);
const isActive = async (page: Page, label: string) =>
  (await toolbarButton(page, label).getAttribute('class'))?.split(' ').includes('active');
const tabCount = (page: Page) => page.locator('.tab').count();
const twoTabs = async (page: Page) => {
  await page.keyboard.press('Control+t');
  await page.waitForSelector('.tab-bar');
  await page.locator('.tab').first().click();
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
};
const nothingChanged = async (page: Page, host: () => Promise<FakeHostState>) => {
  expect(await page.locator('.tab-bar, .cmd-palette, .app.focus-active').count()).toBe(0);
  expect(await shellOps(host)).toEqual([]);
};

// One row per line of the shortcut table, in its order.
const table: Row[] = [
  { keys: 'Control+,', prevented: true, effect: nothingChanged },
  { keys: 'Control+p', prevented: true, effect: async (p) => void (await p.waitForSelector('.cmd-palette')) },
  { keys: 'Control+Shift+F', prevented: true, effect: nothingChanged },
  { keys: 'F11', prevented: true, effect: async (p) => void (await p.waitForSelector('.app.focus-active')) },
  {
    keys: 'Escape',
    before: async (p) => {
      await p.keyboard.press('F11');
      await p.waitForSelector('.app.focus-active');
    },
    prevented: false,
    effect: async (p) => void (await p.waitForSelector('.app:not(.focus-active) .toolbar')),
  },
  { keys: 'Shift+X', prevented: false, effect: nothingChanged },
  { keys: 'Control+t', prevented: true, effect: async (p) => poll(() => tabCount(p)).toBe(2) },
  {
    keys: 'Control+Shift+W',
    before: twoTabs,
    prevented: true,
    effect: async (p) => poll(() => p.locator('.tab-bar').count()).toBe(0),
  },
  { keys: 'Control+Tab', before: twoTabs, prevented: true, effect: async (p) => poll(() => activeTabIndex(p)).toBe(1) },
  {
    keys: 'Control+Shift+Tab',
    before: twoTabs,
    prevented: true,
    effect: async (p) => poll(() => activeTabIndex(p)).toBe(1),
  },
  { keys: 'Control+Shift+N', prevented: true, effect: async (p) => poll(() => tabCount(p)).toBe(2) },
  { keys: 'Control+o', prevented: true, effect: async (p) => poll(() => fileName(p)).toBe('a.md') },
  {
    keys: 'Control+s',
    before: async (p) => {
      await p.keyboard.press('Control+o');
      await poll(() => fileName(p)).toBe('a.md');
    },
    prevented: true,
    effect: async (_p, host) =>
      poll(async () => (await host()).calls.some((c) => c.command === 'save_document')).toBe(true),
  },
  {
    keys: 'Control+Shift+S',
    prevented: true,
    effect: async (_p, host) => poll(() => shellOps(host)).toEqual(['save_dialog']),
  },
  { keys: 'Control+\\', prevented: true, effect: async (p) => void (await p.waitForSelector('.panes.pane-editor')) },
  { keys: 'Control+b', prevented: true, effect: async (p) => poll(() => isActive(p, 'Sidebar')).toBe(true) },
  { keys: 'Control+j', prevented: true, effect: async (p) => poll(() => isActive(p, 'AI tools')).toBe(true) },
  { keys: 'Control+Shift+K', prevented: true, effect: async (p) => poll(() => isActive(p, 'Outline')).toBe(true) },
  { keys: 'Meta+e', prevented: true, effect: async (p) => poll(() => isActive(p, 'Vault')).toBe(true) },
  { keys: 'Control+Shift+P', prevented: false, effect: nothingChanged },
  { keys: 'Control+Shift+T', prevented: false, effect: nothingChanged },
  // The workspace leaves undo to whoever has the focus; the editor, which has
  // it from the start, cancels the browser's own undo on purpose, so the key is
  // sent here with nothing focused.
  {
    keys: 'Control+z',
    before: (p) => p.evaluate(() => (document.activeElement as HTMLElement | null)?.blur()),
    prevented: false,
    effect: nothingChanged,
  },
];

describe('global shortcuts', { timeout: 90_000 }, () => {
  it.each(table)('$keys', async ({ keys, before, effect, prevented }) => {
    // A fresh page (and fresh fake host) for every row, without paying for a new browser context.
    await app.page.reload();
    await app.page.waitForSelector('.cm-content');
    const wasPrevented = await watchDefaultPrevented(app.page);
    await before?.(app.page);
    await app.page.evaluate(() => window.__fakeHost.state.shellCalls.splice(0));
    await app.page.keyboard.press(keys);
    expect(await wasPrevented()).toBe(prevented);
    await effect(app.page, app.host);
  });

  it('cycles the view mode split → editor → preview → split', async () => {
    await app.page.reload();
    await app.page.waitForSelector('.panes.pane-split');
    for (const mode of ['editor', 'preview', 'split']) {
      await app.page.keyboard.press('Control+\\');
      await app.page.waitForSelector(`.panes.pane-${mode}`);
    }
  });

  it('ends focus mode with one Escape and works while the palette is open', async () => {
    await app.page.reload();
    await app.page.waitForSelector('.cm-content');
    await app.page.keyboard.press('F11');
    await app.page.keyboard.press('Control+p');
    await app.page.waitForSelector('.app.focus-active .cmd-palette');
    await app.page.keyboard.press('Control+b');
    await app.page.keyboard.press('Escape');
    await app.page.waitForSelector('.app:not(.focus-active)');
    expect(await app.page.locator('.cmd-palette').count()).toBe(0);
    expect(await isActive(app.page, 'Sidebar')).toBe(true);
  });
});
