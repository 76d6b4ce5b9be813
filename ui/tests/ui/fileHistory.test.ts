import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { dirtyMarks, expectToast, notePath, openWithDocument, poll, typeAtEnd } from './flowHelpers';

const session = appPerTest();
const editorText = (page: Page) => page.evaluate(() => [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\n'));
const dialog = (page: Page) => page.getByRole('dialog', { name: 'File history of note.md' });

async function runHistoryCommand(page: Page) {
  await page.keyboard.press('Control+p');
  await page.keyboard.type('file history');
  await page.keyboard.press('Enter');
}

const hourAgo = Date.now() - 60 * 60 * 1000;

describe('file history', { timeout: 90_000 }, () => {
  it('lists the versions, shows the difference and restores one as a single undoable change', async () => {
    const page = await openWithDocument(session, '# Note\nkept paragraph\ntoday\n', {
      history: { [notePath]: [{ time: hourAgo, content: '# Note\nkept paragraph\ndeleted paragraph\n' }] },
    });
    await runHistoryCommand(page);
    const versions = dialog(page).getByRole('list', { name: 'Versions' }).getByRole('button');
    await poll(() => versions.allTextContents()).toEqual([expect.stringMatching(/^(Today|Yesterday) \d\d:\d\d · 40 bytes$/)]);
    await expect(dialog(page).getByRole('button', { name: 'Restore' }).isDisabled()).resolves.toBe(true);

    await versions.first().click();
    // Both sides of the difference: the line only the version has, and the one only the text now has.
    await poll(() => dialog(page).locator('.cm-mergeView .cm-deletedChunk, .cm-mergeView .cm-changedLine').count()).toBeGreaterThan(0);
    await poll(() => dialog(page).locator('.cm-merge-a .cm-content').textContent()).toContain('deleted paragraph');
    await poll(() => dialog(page).locator('.cm-merge-b .cm-content').textContent()).toContain('today');

    await dialog(page).getByRole('button', { name: 'Restore' }).click();
    await poll(() => dialog(page).count()).toBe(0);
    await expectToast(page, 'Version restored; save to keep it');
    await poll(() => editorText(page)).toBe('# Note\nkept paragraph\ndeleted paragraph\n');
    expect(await dirtyMarks(page)).toBeGreaterThan(0);

    await page.click('.cm-content');
    await page.keyboard.press('Control+z');
    await poll(() => editorText(page)).toBe('# Note\nkept paragraph\ntoday\n');
    await poll(() => dirtyMarks(page)).toBe(0);
    const host = await page.evaluate(() => window.__fakeHost.state);
    expect(host.files[notePath]).toBe('# Note\nkept paragraph\ntoday\n');
    expect(host.calls.filter((c) => c.command === 'save_document')).toEqual([]);
  });

  it('lists the version a save replaced', async () => {
    const page = await openWithDocument(session, 'first\n');
    await typeAtEnd(page, 'second');
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    await runHistoryCommand(page);
    await poll(() => dialog(page).getByRole('list', { name: 'Versions' }).getByRole('button').allTextContents()).toEqual([
      expect.stringMatching(/ · 6 bytes$/),
    ]);
    await page.keyboard.press('Escape');
    await poll(() => dialog(page).count()).toBe(0);
  });

  it.each([
    ['a document never saved', undefined, 'This document has no file history: it has not been saved to a file yet'],
    [
      'a history the host cannot read',
      'File history could not be read: its index is damaged',
      'File history failed: File history could not be read: its index is damaged',
    ],
  ])('says so for %s', async (_name, failure, toast) => {
    const page =
      failure === undefined
        ? (await session.open({}, { waitFor: '.cm-content' })).page
        : await openWithDocument(session, 'text\n', { failures: { history_list: failure } });
    await runHistoryCommand(page);
    await expectToast(page, toast);
    expect(await dialog(page).count()).toBe(0);
  });
});
