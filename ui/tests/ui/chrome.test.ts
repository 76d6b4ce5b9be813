import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp as openPage } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const notePath = '/home/ana/notes/plan.md';

// Each flow loads the whole page in a fresh browser context, which is slow on a busy machine.
const slow = 120_000;

// The page takes a while to start on a loaded machine; give every wait the same room.
async function openApp(_browser: Browser, setup: FakeHostSetup = {}) {
  const app = await openPage(_browser, setup, { waitFor: '' });
  app.page.setDefaultTimeout(60_000);
  await app.page.waitForSelector('.toolbar');
  return app;
}

// expect.poll gives up after a second by default, too soon for a busy machine.
const poll = <T,>(read: () => T | Promise<T>) => expect.poll(read, { timeout: 30_000 });

const rootVar = (page: Page, name: string) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);

async function typeInEditor(page: Page, text: string) {
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

describe('dirty marks', () => {
  it('show in the toolbar, the tab and the status bar while edited and all go on save', async () => {
    const app = await openApp(browser, { files: { [notePath]: '# Plan\n' }, openDialog: [notePath] });
    const { page } = app;
    await page.click('.toolbar button[aria-label="Open"]');
    await page.waitForSelector('.tab.active[title="/home/ana/notes/plan.md"]');
    const marks = ['.toolbar-file .dirty-indicator', '.tab.active .tab-dot', '.statusbar .statusbar-dirty'];
    for (const mark of marks) expect(await page.locator(mark).count(), mark).toBe(0);

    await typeInEditor(page, 'more');
    for (const mark of marks) await page.waitForSelector(mark);
    expect(await page.locator('.toolbar-file .file-name').textContent()).toBe('plan.md');

    await page.click('.toolbar button[aria-label="Save"]');
    for (const mark of marks) await page.waitForSelector(mark, { state: 'detached' });
    expect((await app.host()).files[notePath]).toBe('# Plan\nmore');
    await app.close();
  }, slow);
});

describe('theme toggle', () => {
  it('restyles the page each way and saves the record', async () => {
    const app = await openApp(browser);
    const { page } = app;
    const themeButton = '.toolbar button[aria-label="Toggle theme"]';
    const steps = [
      { bg: '#ffffff', painted: 'rgb(255, 255, 255)', bodyClass: 'theme-light', icon: 'moon', saved: 'github-light' },
      { bg: '#16181f', painted: 'rgb(22, 24, 31)', bodyClass: 'theme-dark', icon: 'sun', saved: 'tokyo-night' },
    ];
    await poll(() => rootVar(page, '--bg')).toBe('#16181f');
    expect(await page.getAttribute(`${themeButton} svg`, 'data-icon')).toBe('sun');
    for (const step of steps) {
      await page.click(themeButton);
      await poll(() => rootVar(page, '--bg')).toBe(step.bg);
      expect(await page.evaluate(() => document.body.className)).toBe(step.bodyClass);
      expect(await page.evaluate(() => document.body.dataset.theme)).toBe(step.saved);
      expect(await page.getAttribute(`${themeButton} svg`, 'data-icon')).toBe(step.icon);
      // What is painted follows the variable, not just the variable itself.
      expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe(step.painted);
    }
    const saves = (await app.host()).calls.filter((c) => c.command === 'set_settings');
    expect(saves.map((c) => (c.args.settings as { themeName: string }).themeName)).toEqual(steps.map((s) => s.saved));
    await app.close();
  }, slow);
});

describe('density', () => {
  it.each([
    ['compact', 30, 20],
    ['spacious', 46, 26],
  ])('%s sizes the toolbar and status bar', async (density, toolbar, statusbar) => {
    const app = await openApp(browser, { settings: { density } });
    const { page } = app;
    const height = (selector: string) => page.evaluate((s) => document.querySelector(s)!.getBoundingClientRect().height, selector);
    await poll(() => height('.toolbar')).toBe(toolbar);
    expect(await height('.statusbar')).toBe(statusbar);
    await app.close();
  }, slow);

  it('a hand-edited record with unknown values still draws the defaults', async () => {
    const app = await openApp(browser, { settings: { themeName: 'dracula', density: 9, editorFontSize: -3, extra: 'kept' } });
    const { page } = app;
    await poll(() => rootVar(page, '--toolbar-min-h')).toBe('36px');
    expect(await rootVar(page, '--bg')).toBe('#16181f');
    expect(await rootVar(page, '--editor-fs')).toBe('16px');
    await page.click('.toolbar button[aria-label="Toggle theme"]');
    await poll(async () => (await app.host()).settings).toMatchObject({ themeName: 'github-light', density: 'comfortable', extra: 'kept' });
    await app.close();
  }, slow);
});

describe('tab bar', () => {
  it('appears with a second tab; the close mark closes without switching; the middle button closes', async () => {
    const app = await openApp(browser, { files: { [notePath]: 'x' }, openDialog: [notePath] });
    const { page } = app;
    expect(await page.locator('.tab-bar').count()).toBe(0);
    await page.click('.toolbar button[aria-label="Open"]');
    await page.waitForSelector('.tab-bar');
    await page.click('.tab-new');
    await page.click('.tab-new');
    const names = () => page.locator('.tab .tab-name').allTextContents();
    await poll(names).toEqual(['untitled.md', 'plan.md', 'untitled.md', 'untitled.md']);
    expect(await page.locator('.tab').nth(3).getAttribute('class')).toBe('tab active');

    // Active in the middle and closing another middle tab: a close that also
    // switched to the closed tab would leave neither neighbour nor the first
    // or last tab where the active one was.
    await page.click('.tab:nth-child(2)');
    await poll(() => page.locator('.tab.active .tab-name').textContent()).toBe('plan.md');
    await page.click('.tab:nth-child(3) .tab-close');
    await poll(names).toEqual(['untitled.md', 'plan.md', 'untitled.md']);
    expect(await page.locator('.tab').nth(1).getAttribute('class')).toBe('tab active');

    await page.click('.tab:nth-child(3)', { button: 'middle' });
    await poll(names).toEqual(['untitled.md', 'plan.md']);
    await page.click('.tab:nth-child(1)', { button: 'middle' });
    await page.waitForSelector('.tab-bar', { state: 'detached' });
    await app.close();
  }, slow);

  it('middle-clicking a dirty tab asks before closing it', async () => {
    const app = await openApp(browser);
    const { page } = app;
    await page.click('.toolbar button[aria-label="New"]');
    await page.waitForSelector('.tab-bar');
    await typeInEditor(page, 'draft');
    await page.waitForSelector('.tab.active .tab-dot');
    const asked: string[] = [];
    page.once('dialog', (d) => {
      asked.push(d.message());
      void d.dismiss();
    });
    await page.click('.tab.active', { button: 'middle' });
    await poll(() => asked).toEqual(['"Untitled" has unsaved changes. Close anyway?']);
    expect(await page.locator('.tab').count()).toBe(2);
    await app.close();
  }, slow);
});

describe('status bar', () => {
  it('counts follow the text and the cursor shows once the editor reports it', async () => {
    const app = await openApp(browser, { files: { [notePath]: 'one two `code` three' }, openDialog: [notePath] });
    const { page } = app;
    await page.click('.toolbar button[aria-label="Open"]');
    await poll(() => page.locator('.statusbar-words').textContent()).toBe('3 words');
    expect(await page.locator('.statusbar-chars').textContent()).toBe('20 chars');
    expect(await page.locator('.statusbar-path').textContent()).toBe(notePath);

    await typeInEditor(page, ' four');
    // "fou" already makes four words; the counts may show a text typed halfway.
    await poll(() => page.locator('.statusbar-chars').textContent()).toBe('25 chars');
    expect(await page.locator('.statusbar-words').textContent()).toBe('4 words');
    await poll(() => page.locator('.statusbar-cursor').textContent()).toBe('Ln 1, Col 26');
    await app.close();
  }, slow);

  it('a large document is counted too, and recounted once typing rests', async () => {
    const big = 'word '.repeat(60_000);
    const app = await openApp(browser, { files: { [notePath]: big }, openDialog: [notePath] });
    const { page } = app;
    await page.click('.toolbar button[aria-label="Open"]');
    await poll(() => page.locator('.statusbar-words').textContent()).toBe('60,000 words');
    expect(await page.locator('.statusbar-chars').textContent()).toBe('300,000 chars');
    expect(await page.locator('.statusbar-reading').textContent()).toBe(' 5h 0m');

    await typeInEditor(page, 'more');
    // A slow machine may rest between two keys and recount there; only the settled counts matter.
    const counts = async () => [await page.locator('.statusbar-words').textContent(), await page.locator('.statusbar-chars').textContent()];
    await poll(counts).toEqual(['60,001 words', '300,004 chars']);
    await app.close();
  }, slow);
});
