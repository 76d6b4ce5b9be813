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

describe('page and host', () => {
  it('asks the host about the first run and hears documents opened from outside', async () => {
    const app = await openApp(browser);
    await expect.poll(async () => (await app.host()).calls.map((c) => c.command)).toContain('first_run_check');
    await expect.poll(() => app.page.evaluate(() => window.__fakeHost.listenerCount('file://open-external'))).toBe(1);
    await app.close();
  });
});
