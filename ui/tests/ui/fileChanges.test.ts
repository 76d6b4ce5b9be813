import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { dirtyMarks, expectToast, fileName, poll, typeAtEnd } from './flowHelpers';

const session = appPerTest();
const path = '/notes/a.md';
const lines = (n: number, tag = '') => Array.from({ length: n }, (_, i) => `line ${i + 1}${tag}`).join('\n') + '\n';
const editorText = (page: Page) => page.evaluate(() => [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\n'));
const bar = (page: Page) => page.locator('.disk-change-bar .disk-change-message').textContent();
const changeFile = (page: Page, text: string) => page.evaluate(([p, t]) => window.__fakeHost.changeFile(p, t), [path, text]);
const deleteFile = (page: Page) => page.evaluate((p) => window.__fakeHost.deleteFile(p), path);

async function openA(text: string) {
  const app = await session.open({ files: { [path]: text }, folders: ['/notes'], openDialog: [path] }, { waitFor: '.cm-content' });
  await app.page.keyboard.press('Control+o');
  await poll(() => fileName(app.page)).toBe('a.md');
  await poll(async () => (await app.host()).watched.map((w) => w.path)).toEqual([path]);
  return app;
}

describe('a file changed by another program', { timeout: 90_000 }, () => {
  it('reloads a clean tab, keeping the cursor on its line', async () => {
    const { page } = await openA(lines(30));
    await page.locator('.cm-line', { hasText: /^line 20$/ }).click();
    await poll(() => page.locator('.statusbar-cursor').textContent()).toMatch(/^Ln 20,/);
    await changeFile(page, 'a new first line\n' + lines(30, ' edited elsewhere'));
    await expectToast(page, 'Reloaded a.md — changed on disk');
    await poll(() => editorText(page)).toContain('line 30 edited elsewhere');
    await poll(() => page.locator('.statusbar-cursor').textContent()).toMatch(/^Ln 20,/);
    expect(await dirtyMarks(page)).toBe(0);
    expect(await page.locator('.disk-change-bar').count()).toBe(0);
  });

  it('keeps the text of a dirty tab and offers the disk text, which undo takes back', async () => {
    const { page, host } = await openA('first\n');
    await typeAtEnd(page, 'mine');
    await changeFile(page, 'theirs\n');
    await poll(() => bar(page)).toBe('a.md changed on disk.');
    expect(await editorText(page)).toBe('first\nmine');
    await page.getByRole('button', { name: 'Reload' }).click();
    await poll(() => editorText(page)).toBe('theirs\n');
    expect(await dirtyMarks(page)).toBe(0);
    expect(await page.locator('.disk-change-bar').count()).toBe(0);
    await page.click('.cm-content');
    await page.keyboard.press('Control+z');
    await poll(() => editorText(page)).toBe('first\nmine');
    await poll(() => dirtyMarks(page)).toBe(3);
    expect((await host()).files[path]).toBe('theirs\n');
  });

  it('after "Keep mine", saves over the change without asking', async () => {
    const { page, host } = await openA('first\n');
    await typeAtEnd(page, 'mine');
    await changeFile(page, 'theirs\n');
    await page.getByRole('button', { name: 'Keep mine' }).click();
    await poll(() => page.locator('.disk-change-bar').count()).toBe(0);
    let asked = false;
    page.on('dialog', (dialog) => {
      asked = true;
      void dialog.dismiss();
    });
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    expect((await host()).files[path]).toBe('first\nmine');
    expect(asked).toBe(false);
  });

  it('asks before a save overwrites the change; no saves nothing, yes saves', async () => {
    const { page, host } = await openA('first\n');
    await typeAtEnd(page, 'mine');
    await changeFile(page, 'theirs\n');
    await poll(() => bar(page)).toBe('a.md changed on disk.');
    const questions: string[] = [];
    let answer = false;
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      void (answer ? dialog.accept() : dialog.dismiss());
    });
    await page.keyboard.press('Control+s');
    await poll(() => questions).toEqual(['a.md changed on disk since you opened it. Overwrite it?']);
    expect((await host()).files[path]).toBe('theirs\n');
    await poll(() => dirtyMarks(page)).toBe(3);

    answer = true;
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    expect(questions).toHaveLength(2);
    expect((await host()).files[path]).toBe('first\nmine');
    expect(await dirtyMarks(page)).toBe(0);
  });

  it('keeps a deleted file\'s tab open and dirty, and Save writes it again', async () => {
    const { page, host } = await openA('kept\n');
    await deleteFile(page);
    await poll(() => bar(page)).toBe('a.md was deleted from disk.');
    await poll(() => dirtyMarks(page)).toBe(3);
    expect(await editorText(page)).toBe('kept\n');
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    expect((await host()).files[path]).toBe('kept\n');
    expect(await dirtyMarks(page)).toBe(0);
    expect(await page.locator('.disk-change-bar').count()).toBe(0);
  });

  // A sync tool rewrites the file in place: the notices catch it cut short,
  // then whole again with the bytes the tab already holds.
  it.each([
    ['a dirty tab shows no bar', true],
    ['a clean tab neither reloads nor says so', false],
  ])('after a rewrite of the same bytes, %s', async (_name, dirty) => {
    const { page, host } = await openA('first\n');
    if (dirty) await typeAtEnd(page, 'mine');
    const settledReads = async () =>
      (await host()).calls.filter((c) => c.command === 'read_document' && c.args.recent === false).length;
    for (const text of ['', 'fir', 'first\n', '', 'first\n']) await changeFile(page, text);
    await poll(settledReads).toBeGreaterThan(0);
    // The answer to that read lands within two frames.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await page.locator('.disk-change-bar').count()).toBe(0);
    expect(await page.locator('.toast').count()).toBe(0);
    expect(await editorText(page)).toBe(dirty ? 'first\nmine' : 'first\n');
    expect(await dirtyMarks(page)).toBe(dirty ? 3 : 0);
  });

  it('takes the bar away when the file comes back to what the tab holds', async () => {
    const { page } = await openA('first\n');
    await typeAtEnd(page, 'mine');
    await changeFile(page, 'theirs\n');
    await poll(() => bar(page)).toBe('a.md changed on disk.');
    await changeFile(page, 'first\n');
    await poll(() => page.locator('.disk-change-bar').count()).toBe(0);
    expect(await editorText(page)).toBe('first\nmine');
  });

  it('stops watching a file when its tab closes', async () => {
    const { page, host } = await openA('x\n');
    await page.keyboard.press('Control+w');
    await poll(async () => (await host()).watched).toEqual([]);
  });
});
