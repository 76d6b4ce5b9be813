import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { openWithDocument, poll, tabNames, typeAtEnd } from './flowHelpers';

const session = appPerTest();

const vault = {
  '/notes/Plan.md': '# Plan\n',
  '/notes/old/Plan.md': '# Old plan\n',
  '/notes/Pancakes.md': '# Pancakes\n\nsome text\n\n## Batter\n',
};
const setup = {
  vaultRoot: '/notes',
  files: vault,
  modified: { '/notes/Plan.md': 3, '/notes/old/Plan.md': 1, '/notes/Pancakes.md': 2 },
};

/** Each wiki link of the preview: its text and whether it is drawn as missing. */
const wikiLinks = (page: Page) =>
  page.$$eval('.preview-pane article a.wiki-link', (links) =>
    links.map((link) => `${link.textContent}${link.classList.contains('wiki-link-missing') ? ' (missing)' : ''}`),
  );
const menuLabels = (page: Page) => page.locator('.wiki-menu .slash-label').allTextContents();
const lineTexts = (page: Page) => page.locator('.cm-line').allTextContents();

describe('wiki links', { timeout: 90_000 }, () => {
  it('resolves links against the vault, draws missing ones apart, and follows or creates them on click', async () => {
    const page = await openWithDocument(session, '[[pancakes#Batter|how to]] [[old/Plan]] [[Later]]', setup);
    await poll(() => wikiLinks(page)).toEqual(['how to', 'old/Plan', 'Later (missing)']);
    const colours = await page.$$eval('.preview-pane article a.wiki-link', (links) => links.map((l) => getComputedStyle(l).color));
    expect(colours[2]).not.toBe(colours[0]);

    await page.click('.preview-pane article a:text-is("how to")');
    await poll(async () => (await tabNames(page)).slice(-1)).toEqual(['Pancakes.md']);
    await poll(() => page.locator('.cm-activeLine').first().textContent()).toBe('## Batter');

    await page.click('.tab-bar .tab:has-text("note.md")');
    const questions: string[] = [];
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      void dialog.accept();
    });
    await page.click('.preview-pane article a:text-is("Later")');
    await poll(async () => (await tabNames(page)).slice(-1)).toEqual(['Later.md']);
    expect(questions).toEqual(['Create Later.md?']);
    expect(await page.evaluate(() => window.__fakeHost.state.files['/notes/Later.md'])).toBe('');
    // Made, the note is in the listing, and the link no longer missing.
    await page.click('.tab-bar .tab:has-text("note.md")');
    await poll(() => wikiLinks(page)).toEqual(['how to', 'old/Plan', 'Later']);
  });

  it('makes nothing when the question is declined', async () => {
    const page = await openWithDocument(session, '[[Later]]', setup);
    await poll(() => wikiLinks(page)).toEqual(['Later (missing)']);
    let asked = false;
    page.on('dialog', (dialog) => {
      asked = true;
      void dialog.dismiss();
    });
    await page.click('.preview-pane article a:text-is("Later")');
    await poll(() => asked).toBe(true);
    const commands = await page.evaluate(() => window.__fakeHost.state.calls.map((c) => c.command));
    expect(commands).not.toContain('create_note');
    expect(await tabNames(page)).not.toContain('Later.md');
  });

  it('offers the vault notes after [[ and completes the highlighted one by keys', async () => {
    const page = await openWithDocument(session, 'intro\n', setup);
    await typeAtEnd(page, '[[');
    // Newest first; the open note is in the vault too, its time unknown.
    await poll(() => menuLabels(page)).toEqual(['Plan', 'Pancakes', 'old/Plan', 'note']);
    await page.keyboard.type('pl');
    await poll(() => menuLabels(page)).toEqual(['Plan', 'old/Plan']);
    await page.keyboard.press('ArrowDown');
    await poll(() => page.locator('.wiki-menu .slash-item.active .slash-label').textContent()).toBe('old/Plan');
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.wiki-menu').count()).toBe(0);
    await page.keyboard.type('!');
    expect(await lineTexts(page)).toEqual(['intro', '[[old/Plan]]!']);

    // Escape closes the menu and leaves Enter to the editor.
    await page.keyboard.type(' [[pa');
    await poll(() => menuLabels(page)).toEqual(['Pancakes', 'Plan', 'old/Plan']);
    await page.keyboard.press('Escape');
    await poll(() => page.locator('.wiki-menu').count()).toBe(0);
    await page.keyboard.press('Enter');
    expect((await lineTexts(page)).length).toBe(3);
  });

  it('completes a name picked with the mouse', async () => {
    const page = await openWithDocument(session, 'intro\n', setup);
    await typeAtEnd(page, 'see [[');
    await poll(() => menuLabels(page)).toHaveLength(4);
    await page.locator('.wiki-menu .slash-item:has-text("Pancakes")').hover();
    await poll(() => page.locator('.wiki-menu .slash-item.active .slash-label').textContent()).toBe('Pancakes');
    await page.locator('.wiki-menu .slash-item:has-text("Pancakes")').click();
    await poll(() => lineTexts(page)).toEqual(['intro', 'see [[Pancakes]]']);
    // The editor kept the focus: typing goes on after the link.
    await page.keyboard.type('.');
    await poll(() => lineTexts(page)).toEqual(['intro', 'see [[Pancakes]].']);
  });
});
