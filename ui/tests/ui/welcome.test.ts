import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { expectToast, poll } from './flowHelpers';

const session = appPerTest();

async function start(setup: FakeHostSetup = {}) {
  const app = await session.open({ firstRun: true, ...setup }, { waitFor: '.cm-content' });
  return app;
}

const welcome = (page: Page) => page.locator('.modal[aria-label="Welcome to Velloran Pro"]');
const commands = async (page: Page) => (await page.evaluate(() => window.__fakeHost.state.calls)).map((c) => c.command);
const focusedClass = (page: Page) => page.evaluate(() => document.activeElement?.className ?? '');
const skip = (page: Page) => welcome(page).locator('.modal-actions button', { hasText: 'Skip' }).click();
const setDefault = (page: Page) => welcome(page).locator('.modal-actions button.primary').click();
const backdrop = (page: Page) => page.mouse.click(20, 880);

describe('welcome dialog', { timeout: 90_000 }, () => {
  it('greets the first start over the welcome document with the texts of this platform', async () => {
    const { page } = await start();
    await welcome(page).waitFor();
    expect(await page.locator('.cm-content').textContent()).toContain('Welcome to Velloran Pro');
    expect(await welcome(page).locator('h2').textContent()).toBe(' Welcome to Velloran Pro');
    expect(await welcome(page).locator('p').textContent()).toBe('Thanks for installing! A couple of quick setup choices:');
    expect(await welcome(page).locator('.firstrun-title').allTextContents()).toEqual([
      'Open .md files in Velloran by default',
      'AI tools panel',
    ]);
    expect(await welcome(page).locator('.firstrun-title code').textContent()).toBe('.md');
    expect(await welcome(page).locator('.firstrun-body').allTextContents()).toEqual([
      'Double-clicking any Markdown file in your file manager will open it in Velloran Pro.',
      "Press Ctrl+J to open the AI sidebar \u2014 quick links to Claude / ChatGPT / Perplexity plus a live token + cost meter for whatever you're writing.",
    ]);
    expect(await welcome(page).locator('.firstrun-body b').textContent()).toBe('Velloran Pro');
    expect(await welcome(page).locator('.firstrun-body kbd').textContent()).toBe('Ctrl+J');
    expect(await welcome(page).locator('.modal-actions button').allTextContents()).toEqual(['Skip', 'Set as default & continue']);
    // It takes the keys, but not onto a button that a stray Enter would press.
    await poll(() => focusedClass(page)).toBe('modal');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    expect(await welcome(page).count()).toBe(1);
  });

  it('does not open once the first run is done, or when the check fails', async () => {
    for (const setup of [{ firstRun: false }, { failures: { first_run_check: 'data dir: unknown path' } }]) {
      const { page } = await start(setup);
      await poll(() => page.evaluate(() => window.__fakeHost.state.answered.includes('first_run_check'))).toBe(true);
      // Any render the answer causes is drawn by the second frame after it.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      expect(await welcome(page).count()).toBe(0);
      await session.current.close();
    }
  });

  it.each([
    ['Skip', skip],
    ['a click on the backdrop', backdrop],
  ])('%s writes the marker and closes, handing the keys back to the editor', async (_how, leave) => {
    const { page } = await start();
    await welcome(page).waitFor();
    await leave(page);
    await poll(() => welcome(page).count()).toBe(0);
    expect(await commands(page)).toContain('first_run_complete');
    expect(await commands(page)).not.toContain('open_default_apps_settings');
    expect((await session.current.host()).firstRun).toBe(false);
    await poll(() => focusedClass(page)).toContain('cm-content');
    expect(await page.locator('.toast').count()).toBe(0);
  });

  it('sets the default app, says so, writes the marker and closes', async () => {
    const { page } = await start();
    await welcome(page).waitFor();
    await setDefault(page);
    await expectToast(page, 'Velloran Pro now opens ".md" files');
    await poll(() => welcome(page).count()).toBe(0);
    const order = (await commands(page)).filter((c) => c === 'open_default_apps_settings' || c === 'first_run_complete');
    expect(order).toEqual(['open_default_apps_settings', 'first_run_complete']);
  });

  it('shows why the default app could not be set, and still writes the marker and closes', async () => {
    const { page } = await start({ failures: { open_default_apps_settings: 'xdg-mime is not installed' } });
    await welcome(page).waitFor();
    await setDefault(page);
    await expectToast(page, 'Could not set the default app: xdg-mime is not installed');
    await poll(() => welcome(page).count()).toBe(0);
    expect(await commands(page)).toContain('first_run_complete');
  });

  it('closes without a word when the marker cannot be written', async () => {
    const { page } = await start({ failures: { first_run_complete: 'Permission denied (os error 13)' } });
    await welcome(page).waitFor();
    await skip(page);
    await poll(() => welcome(page).count()).toBe(0);
    expect(await page.locator('.toast').count()).toBe(0);
  });

  it('stays on screen until the host has answered, and a second click asks nothing more', async () => {
    const app = await start({ held: ['open_default_apps_settings', 'first_run_complete'] });
    const { page } = app;
    await welcome(page).waitFor();
    await setDefault(page);
    await setDefault(page);
    await skip(page);
    await poll(async () => (await commands(page)).includes('open_default_apps_settings')).toBe(true);
    await page.evaluate(() => window.__fakeHost.release('open_default_apps_settings'));
    await expectToast(page, 'Velloran Pro now opens ".md" files');
    await poll(async () => (await commands(page)).includes('first_run_complete')).toBe(true);
    expect(await welcome(page).count()).toBe(1);
    await page.evaluate(() => window.__fakeHost.release('first_run_complete'));
    await poll(() => welcome(page).count()).toBe(0);
    const asked = (await commands(page)).filter((c) => c === 'open_default_apps_settings' || c === 'first_run_complete');
    expect(asked).toEqual(['open_default_apps_settings', 'first_run_complete']);
  });
});

describe('default app from the palette', { timeout: 90_000 }, () => {
  it('sets the default app and says how it went, without touching the first-run marker', async () => {
    const { page } = await start({ firstRun: false, failures: { open_default_apps_settings: 'xdg-mime: no permission' } });
    await page.keyboard.press('Control+p');
    await page.keyboard.type('default .md');
    await page.keyboard.press('Enter');
    await expectToast(page, 'Could not set the default app: xdg-mime: no permission');
    expect(await commands(page)).not.toContain('first_run_complete');
  });
});
