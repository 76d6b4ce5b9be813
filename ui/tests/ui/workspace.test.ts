import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, openApp } from './harness/browser';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

describe('window layout', () => {
  it('starts in split view with the stored startup view and theme applied', async () => {
    const app = await openApp(browser, { settings: { startupView: 'editor', themeName: 'sepia' } });
    await app.page.waitForSelector('.app > .workspace > .panes.pane-editor > .editor-container');
    expect(await app.page.evaluate(() => document.body.className)).toBe('theme-light');
    await app.close();
  });
});
