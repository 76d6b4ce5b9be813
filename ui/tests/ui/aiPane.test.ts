import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { openWithDocument, poll, toolbarButton } from './flowHelpers';

const session = appPerTest();

async function openAi(text: string): Promise<Page> {
  const page = await openWithDocument(session, text);
  await page.keyboard.press('Control+j');
  await page.waitForSelector('.ai-pane');
  return page;
}

const stats = (page: Page) => page.locator('.ai-stat-value').allTextContents();
const services = (page: Page) => page.locator('.ai-tool-name').allTextContents();
const documentText = (page: Page) => page.locator('.cm-line').allTextContents().then((lines) => lines.join('\n'));

describe('AI tools pane', { timeout: 90_000 }, () => {
  it('meters the document in tokens and dollars as it changes', async () => {
    const page = await openAi('x'.repeat(3999));
    await poll(() => stats(page)).toEqual(['1,000', '$0.0025', '$0.0150']);
    await page.keyboard.press('Control+t');
    await poll(() => stats(page)).toEqual(['0', '$0.0000', '$0.0000']);
    await page.click('.cm-content');
    await page.keyboard.type('abcde');
    await poll(() => stats(page)).toEqual(['2', '$0.0000', '$0.0000']);
  });

  it('keeps the two costs level and the last service\'s focus ring inside its list', async () => {
    const page = await openAi('text');
    const [gpt, claude] = await page.locator('.ai-stat-value').evaluateAll((values) => values.slice(1).map((v) => v.getBoundingClientRect().top));
    expect(claude).toBe(gpt);

    const last = page.locator('.ai-tool-item').last();
    await page.locator('.ai-tool-item').nth(8).focus();
    await page.keyboard.press('Tab');
    await poll(() => last.evaluate((item) => item === document.activeElement)).toBe(true);
    const ring = await last.evaluate((item) => {
      const list = item.closest('.ai-tools-list')!.getBoundingClientRect();
      const box = item.getBoundingClientRect();
      const style = getComputedStyle(item);
      const reach = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
      return { style: style.outlineStyle, top: box.top - reach - list.top, bottom: list.bottom - (box.bottom + reach), left: box.left - reach - list.left, right: list.right - (box.right + reach) };
    });
    expect(ring.style).toBe('solid');
    for (const side of [ring.top, ring.bottom, ring.left, ring.right]) expect(side).toBeGreaterThanOrEqual(0);
  });

  it('filters the services by category, tags the free tiers, and opens a service in the browser', async () => {
    const page = await openAi('text');
    expect(await services(page)).toEqual(['Claude', 'ChatGPT', 'Gemini', 'Perplexity', 'Jasper', 'Writesonic', 'Copy.ai', 'Grammarly', 'Midjourney', 'DALL·E']);
    const tagged = await page.locator('.ai-tool-item').evaluateAll((items) =>
      items.filter((i) => i.querySelector('.ai-tool-tag')?.textContent === 'free tier').map((i) => i.querySelector('.ai-tool-name')?.textContent),
    );
    expect(tagged).toEqual(['Claude', 'ChatGPT', 'Gemini', 'Perplexity']);

    await page.locator('.ai-filter-btn', { hasText: 'image' }).click();
    await poll(() => services(page)).toEqual(['Midjourney', 'DALL·E']);
    expect(await page.locator('.ai-filter-btn.active').textContent()).toBe('image');
    // Shown with a capital, kept as the word itself.
    expect(await page.locator('.ai-filter-btn.active').innerText()).toBe('Image');
    await page.locator('.ai-filter-btn', { hasText: 'research' }).click();
    await poll(() => services(page)).toEqual(['Perplexity']);

    // The chosen category outlives closing the pane.
    await toolbarButton(page, 'AI tools').click();
    await toolbarButton(page, 'AI tools').click();
    await poll(() => services(page)).toEqual(['Perplexity']);

    await page.locator('.ai-tool-item[title="Open Perplexity"]').click();
    await poll(async () => (await page.evaluate(() => window.__fakeHost.state.shellCalls)).filter((c) => c.op === 'open_url').map((c) => c.args.url)).toEqual([
      'https://www.perplexity.ai',
    ]);
  });

  it('puts a quick prompt in place of the selection and leaves the cursor after it', async () => {
    const page = await openAi('keep\nreplace me\nkeep too');
    await page.locator('.cm-line', { hasText: 'replace me' }).click();
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+End');
    await page.locator('.ai-prompt-item', { hasText: 'Generate outline from idea' }).click();
    await poll(() => documentText(page)).toBe('keep\n\n## Outline\n\n1. \n2. \n3. \n\nkeep too');
    // The editor has the focus back, its cursor after the template's last line feed.
    await page.keyboard.type('Z');
    await poll(() => documentText(page)).toBe('keep\n\n## Outline\n\n1. \n2. \n3. \nZ\nkeep too');
  });

  it('copies the whole document for an AI chat', async () => {
    const text = '# Notes\n\nTo paste into a chat.\n';
    const page = await openAi(text);
    await session.current.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.locator('.ai-copy-btn').click();
    await poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(text);
    expect(await page.locator('.toast').count()).toBe(0);
  });
});
