import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { openWithDocument, poll, toolbarButton } from './flowHelpers';

const session = appPerTest();

const document = [
  '# Guide', // 0
  '',
  'Intro text.',
  '```',
  '# not a heading',
  '```',
  '## Install ##', // 6
  '',
  '### Linux', // 8
  'text',
  'text',
  'text',
  '#### Deep details', // 12
  'end',
].join('\n');

async function openOutline(text: string): Promise<Page> {
  const page = await openWithDocument(session, text);
  await toolbarButton(page, 'Outline').click();
  await page.waitForSelector('.outline-pane');
  return page;
}

const items = (page: Page) =>
  page.locator('.outline-item').evaluateAll((buttons) =>
    buttons.map((b) => [b.className, b.querySelector('.outline-marker')?.textContent, b.querySelector('.outline-text')?.textContent, b.getAttribute('title')]),
  );
const scrollOutlineToEnd = (page: Page) =>
  page.locator('.outline-list').evaluate((list) => {
    list.scrollTop = list.scrollHeight;
  });
const highlighted = (page: Page) => page.locator('.outline-item.active .outline-text').textContent();

describe('outline pane', { timeout: 90_000 }, () => {
  it('lists the headings by level with their count, and highlights the first', async () => {
    const page = await openOutline(document);
    await poll(() => page.locator('.outline-pane .pane-count').textContent()).toBe('4');
    expect(await items(page)).toEqual([
      ['outline-item outline-level-1 active', '#', 'Guide', 'Guide'],
      ['outline-item outline-level-2', '##', 'Install', 'Install'],
      ['outline-item outline-level-3', '###', 'Linux', 'Linux'],
      ['outline-item outline-level-4', '####', 'Deep details', 'Deep details'],
    ]);
  });

  it('moves the editor to the start of a heading line on a click, and highlights the heading', async () => {
    const page = await openOutline(document);
    await page.locator('.outline-item', { hasText: 'Deep details' }).click();
    await poll(() => page.locator('.statusbar-cursor').textContent()).toBe('Ln 13, Col 1');
    expect(await highlighted(page)).toBe('Deep details');
    // The editor has the focus: typing goes in at the heading.
    await page.keyboard.type('X');
    await poll(() => page.locator('.cm-line').nth(12).textContent()).toBe('X#### Deep details');
  });

  it('falls back to the first heading when a line inserted above moves the highlighted one', async () => {
    const page = await openOutline(document);
    await page.locator('.outline-item', { hasText: 'Linux' }).click();
    expect(await highlighted(page)).toBe('Linux');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.outline-item').first().getAttribute('class')).toContain('active');
    expect(await highlighted(page)).toBe('Guide');
  });

  it('invites headings in a document without any, and follows the document as it is typed', async () => {
    const page = await openOutline('plain text only\n');
    expect(await page.locator('.outline-pane .pane-empty').textContent()).toBe('Add headings (#, ##, ###) to see them here.');
    expect(await page.locator('.outline-pane .pane-count').textContent()).toBe('0');
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('## Fresh heading');
    await poll(() => page.locator('.outline-text').allTextContents()).toEqual(['Fresh heading']);
  });

  it('outlines a long document off the keystroke path, catching up once typing rests', async () => {
    const long = Array.from({ length: 3000 }, (_, i) => `## Section ${i}\n\nSome words in section ${i}.\n`).join('\n');
    const page = await openOutline(long);
    await poll(() => page.locator('.outline-pane .pane-count').textContent()).toBe('3000');
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\n# The end');
    await poll(() => page.locator('.outline-pane .pane-count').textContent()).toBe('3001');
    // A heading caught half typed by the first scan is whole once typing rests.
    await poll(async () => {
      await scrollOutlineToEnd(page);
      return page.locator('.outline-text').last().textContent();
    }).toBe('The end');
  });

  it('draws only the rows near the view of a long outline, and a row far down still jumps to its line', async () => {
    const long = Array.from({ length: 3000 }, (_, i) => `${'#'.repeat(1 + (i % 4))} Section ${i}\n\nSome words in section ${i}.\n`).join('\n');
    const page = await openOutline(long);
    await poll(() => page.locator('.outline-pane .pane-count').textContent()).toBe('3000');
    expect(await page.locator('.outline-item').count()).toBeLessThan(100);
    await scrollOutlineToEnd(page);
    await poll(() => page.locator('.outline-text').last().textContent()).toBe('Section 2999');
    // Every level gets one row height, or the rows drawn drift from where the scroll bar says they are.
    const heights = await page.locator('.outline-list > li:not(.virtual-spacer)').evaluateAll((rows) => [...new Set(rows.map((r) => r.getBoundingClientRect().height))]);
    expect(heights).toHaveLength(1);
    await page.locator('.outline-item', { hasText: 'Section 2999' }).click();
    // Section i's heading is on line 4i + 1 (counted from 1).
    await poll(() => page.locator('.statusbar-cursor').textContent()).toBe('Ln 11997, Col 1');
  });
});
