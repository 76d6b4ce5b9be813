import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { poll, toolbarButton } from './flowHelpers';

const session = appPerTest();

async function start(setup: FakeHostSetup = {}, width = 1440): Promise<Page> {
  const app = await session.open({ recent: ['/notes/a.md'], ...setup }, { waitFor: '.cm-content', viewport: { width, height: 900 } });
  return app.page;
}

const paneSelectors = { Sidebar: 'aside.sidebar', Vault: '.vault-pane', Outline: '.outline-pane', 'AI tools': '.ai-pane' } as const;

async function openPanes(page: Page, labels: (keyof typeof paneSelectors)[]) {
  for (const label of labels) {
    await toolbarButton(page, label).click();
    await page.waitForSelector(paneSelectors[label]);
  }
}

const width = (page: Page, selector: string) => page.locator(selector).evaluate((e) => e.getBoundingClientRect().width);

/** The editor's text column and the width forty characters of prose take in its font. */
const editorText = (page: Page) =>
  page.locator('.cm-content').evaluate((content) => {
    const style = getComputedStyle(content);
    const context = document.createElement('canvas').getContext('2d')!;
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const column = content.getBoundingClientRect().width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return { column, fortyCharacters: context.measureText('The quick brown fox jumps over the lazy d').width };
  });

const savedWidths = async (page: Page, field: string) =>
  (await page.evaluate(() => window.__fakeHost.state.calls))
    .filter((c) => c.command === 'set_settings')
    .map((c) => (c.args.settings as Record<string, unknown>)[field]);

describe('side panes and the editor sharing the window', { timeout: 90_000 }, () => {
  it('keeps the editor readable with all four panes open, the preview yielding until there is room', async () => {
    const page = await start();
    await openPanes(page, ['Sidebar', 'Vault', 'Outline', 'AI tools']);

    const { column, fortyCharacters } = await editorText(page);
    expect(column).toBeGreaterThanOrEqual(fortyCharacters);
    expect(await page.locator('.preview-pane').count()).toBe(0);
    // The view itself stays split: only the drawing gave way.
    expect(await toolbarButton(page, 'Split view').getAttribute('aria-pressed')).toBe('true');
    // Nothing runs past the window's edge.
    const row = await page.locator('.workspace').evaluate((r) => ({ scroll: r.scrollWidth, client: r.clientWidth }));
    expect(row.scroll).toBe(row.client);
    for (const selector of Object.values(paneSelectors)) expect(await width(page, selector)).toBeGreaterThanOrEqual(200);

    // A window with room for everything brings the preview back.
    await page.setViewportSize({ width: 2100, height: 900 });
    await page.waitForSelector('.preview-pane');
    expect(await width(page, '.ai-pane')).toBe(280);
    await page.setViewportSize({ width: 1440, height: 900 });
    await poll(() => page.locator('.preview-pane').count()).toBe(0);
  });

  it('widens a pane by its handle and remembers the width', async () => {
    const page = await start();
    await openPanes(page, ['Vault']);
    expect(await width(page, '.vault-pane')).toBe(280);
    const handle = page.getByRole('separator', { name: 'Resize Vault' });
    const box = (await handle.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 30, box.y + 200);
    await page.mouse.move(box.x + box.width / 2 + 60, box.y + 200);
    // Drawn as it moves, stored only when let go.
    await poll(() => width(page, '.vault-pane')).toBe(340);
    expect(await savedWidths(page, 'vaultPaneWidth')).toEqual([]);
    await page.mouse.up();
    await poll(() => savedWidths(page, 'vaultPaneWidth')).toEqual([340]);

    // Held between its limits, from the keyboard too.
    await handle.focus();
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowLeft');
    await poll(() => width(page, '.vault-pane')).toBe(600 - 16);
    await page.keyboard.press('Home');
    await poll(() => savedWidths(page, 'vaultPaneWidth')).toEqual([340, 600, 584, 200]);
    expect(await width(page, '.vault-pane')).toBe(200);

    // The right-hand pane's handle works the other way round, and a stored width comes back.
    await openPanes(page, ['AI tools']);
    await page.getByRole('separator', { name: 'Resize AI Assist' }).focus();
    await page.keyboard.press('ArrowLeft');
    await poll(async () => (await savedWidths(page, 'aiPaneWidth')).at(-1)).toBe(296);
    await session.current.close();
    const again = await start({ settings: { vaultPaneWidth: 340, aiPaneWidth: 296 } });
    await openPanes(again, ['Vault', 'AI tools']);
    expect(await width(again, '.vault-pane')).toBe(340);
    expect(await width(again, '.ai-pane')).toBe(296);
  });
});
