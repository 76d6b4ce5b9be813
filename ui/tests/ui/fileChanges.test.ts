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

  it('reloads to a text that ends before the cursor, and the window keeps standing', async () => {
    const { page } = await openA(lines(40));
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await typeAtEnd(page, 'typed at the end');
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    await changeFile(page, 'thirty bytes, written outside\n');
    await poll(() => editorText(page)).toBe('thirty bytes, written outside\n');
    expect(await fileName(page)).toBe('a.md');
    // The cursor is inside the new text: typing lands at its end.
    await typeAtEnd(page, '!');
    await poll(() => editorText(page)).toBe('thirty bytes, written outside\n!');
    expect(errors).toEqual([]);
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

  it('asks before a save overwrites the change: Cancel saves nothing, Overwrite saves', async () => {
    const { page, host } = await openA('first\n');
    await typeAtEnd(page, 'mine');
    await changeFile(page, 'theirs\n');
    await poll(() => bar(page)).toBe('a.md changed on disk.');
    const question = page.getByRole('dialog', { name: 'File changed on disk' });
    await page.keyboard.press('Control+s');
    await poll(() => question.textContent()).toContain('a.md changed on disk since you opened it. Overwrite it?');
    await question.getByRole('button', { name: 'Cancel' }).click();
    await poll(() => question.count()).toBe(0);
    expect((await host()).files[path]).toBe('theirs\n');
    await poll(() => dirtyMarks(page)).toBe(3);

    await page.keyboard.press('Control+s');
    await question.getByRole('button', { name: 'Overwrite' }).click();
    await expectToast(page, 'Saved');
    expect((await host()).files[path]).toBe('first\nmine');
    expect(await dirtyMarks(page)).toBe(0);
  });

  describe('merging instead of choosing', () => {
    it('lays changes that do not overlap into the text at once, unsaved, and the next save asks nothing', async () => {
      const { page, host } = await openA('one\ntwo\nthree\n');
      await typeAtEnd(page, 'mine');
      await changeFile(page, 'ONE\ntwo\nthree\n');
      await poll(() => bar(page)).toBe('a.md changed on disk.');
      await page.getByRole('button', { name: 'Merge' }).click();
      await expectToast(page, 'Merged the changes on disk into a.md');
      expect(await editorText(page)).toBe('ONE\ntwo\nthree\nmine');
      expect(await page.locator('.disk-change-bar').count()).toBe(0);
      expect(await dirtyMarks(page)).toBe(3);
      expect((await host()).files[path]).toBe('ONE\ntwo\nthree\n');

      await page.keyboard.press('Control+s');
      await expectToast(page, 'Saved');
      expect((await host()).files[path]).toBe('ONE\ntwo\nthree\nmine');
    });

    it.each([
      ['Use theirs', 'ONE\ntwo\nthree\ntheirs\n', null],
      ['Use mine', 'ONE\ntwo\nthree\nmine', null],
      ['Insert conflict markers', 'ONE\ntwo\nthree\n<<<<<<< Mine\nmine\n=======\ntheirs\n>>>>>>> On disk\n', '1 conflict marked in the text'],
    ])('asks about lines both sides changed: %s', async (answer, expected, toast) => {
      const { page } = await openA('one\ntwo\nthree\n');
      await typeAtEnd(page, 'mine');
      await changeFile(page, 'ONE\ntwo\nthree\ntheirs\n');
      await poll(() => bar(page)).toBe('a.md changed on disk.');
      await page.getByRole('button', { name: 'Merge' }).click();
      const dialog = page.getByRole('dialog', { name: 'Merge a.md with the version on disk' });
      await poll(() => dialog.count()).toBe(1);
      // What does not overlap is in before the question is answered.
      expect(await editorText(page)).toBe('ONE\ntwo\nthree\nmine');
      await dialog.getByRole('button', { name: answer }).click();
      await poll(() => dialog.count()).toBe(0);
      await poll(() => editorText(page)).toBe(expected);
      if (toast) await expectToast(page, toast);
      await page.click('.cm-content');
      await page.keyboard.press('Control+z');
      await poll(() => editorText(page)).not.toBe(expected);
    });

    it('merges from the save question instead of overwriting', async () => {
      const { page, host } = await openA('one\ntwo\nthree\n');
      await typeAtEnd(page, 'mine');
      await changeFile(page, 'ONE\ntwo\nthree\n');
      await poll(() => bar(page)).toBe('a.md changed on disk.');
      await page.keyboard.press('Control+s');
      await page.getByRole('dialog', { name: 'File changed on disk' }).getByRole('button', { name: 'Merge' }).click();
      await expectToast(page, 'Merged the changes on disk into a.md');
      expect(await editorText(page)).toBe('ONE\ntwo\nthree\nmine');
      expect((await host()).files[path]).toBe('ONE\ntwo\nthree\n');
    });
  });

  it('tells where another program\'s write went that the save replaced in the same moment', async () => {
    const { page, host } = await session.open(
      { files: { [path]: 'first\n' }, folders: ['/notes'], openDialog: [path], racedSaves: { [path]: 'theirs\n' } },
      { waitFor: '.cm-content' },
    );
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, 'mine');
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Another program wrote a.md while saving; its version was kept as a (conflict 2024-05-01 093005).md');
    const files = (await host()).files;
    expect(files[path]).toBe('first\nmine');
    expect(files['/notes/a (conflict 2024-05-01 093005).md']).toBe('theirs\n');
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

describe('a conflict copy a sync tool left', { timeout: 90_000 }, () => {
  it('is compared with its original, which takes the chosen lines, and then goes to the trash', async () => {
    const copy = '/notes/a.sync-conflict-20261217-101500-ABCDEF.md';
    const { page, host } = await session.open(
      { files: { [path]: 'one\ntwo\nthree\n', [copy]: 'one\nTWO\nthree\nfour\n' }, folders: ['/notes'], openDialog: [copy] },
      { waitFor: '.cm-content' },
    );
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.sync-conflict-20261217-101500-ABCDEF.md');
    await poll(() => bar(page)).toBe('a.sync-conflict-20261217-101500-ABCDEF.md is a conflict copy of a.md.');

    await page.getByRole('button', { name: 'Compare with a.md' }).click();
    const dialog = page.getByRole('dialog', { name: 'Compare a.md with a.sync-conflict-20261217-101500-ABCDEF.md' });
    await poll(() => dialog.count()).toBe(1);
    expect(await fileName(page)).toBe('a.md');
    const useTheirs = dialog.getByRole('button', { name: 'Use theirs' });
    await useTheirs.nth(1).click();
    await poll(() => editorText(page)).toBe('one\ntwo\nthree\nfour\n');
    await useTheirs.nth(0).click();
    await poll(() => dialog.count()).toBe(0);
    await poll(() => editorText(page)).toBe('one\nTWO\nthree\nfour\n');
    expect((await host()).files[path]).toBe('one\ntwo\nthree\n');

    await page.locator('.tab', { hasText: 'sync-conflict' }).click();
    await page.getByRole('button', { name: 'Move copy to trash' }).click();
    await expectToast(page, 'Moved a.sync-conflict-20261217-101500-ABCDEF.md to the trash');
    expect((await host()).trashed).toEqual([copy]);
    await poll(() => page.locator('.tab', { hasText: 'sync-conflict' }).count()).toBe(0);
  });
});
