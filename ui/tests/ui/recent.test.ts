import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { dirtyMarks, expectToast, fileName, poll, tabNames, typeAtEnd } from './flowHelpers';

const session = appPerTest();

const files = { '/notes/a.md': '# A\n', '/notes/deep/b.md': '# B\n', 'C:\\docs\\c.md': '# C\n' };

async function start(setup: FakeHostSetup = {}) {
  return (await session.open({ files, ...setup }, { waitFor: '.cm-content' })).page;
}

const pane = (page: Page) => page.locator('aside.sidebar');
const names = (page: Page) => pane(page).locator('.recent-name').allTextContents();
const loads = async (page: Page) =>
  (await page.evaluate(() => window.__fakeHost.state.calls)).filter((c) => c.command === 'get_recent_files').length;

async function openPane(page: Page) {
  await page.keyboard.press('Control+b');
  await pane(page).waitFor();
}

describe('recent-files pane', { timeout: 90_000 }, () => {
  it('loads the list at start while closed, and shows name over path with the path as tooltip', async () => {
    const page = await start({ recent: ['/notes/deep/b.md', 'C:\\docs\\c.md', '/notes/a.md'] });
    await poll(() => loads(page)).toBe(1);
    expect(await pane(page).count()).toBe(0);
    await openPane(page);
    expect(await pane(page).locator('.sidebar-header').textContent()).toBe('Recent Files');
    expect(await names(page)).toEqual(['b.md', 'c.md', 'a.md']);
    expect(await pane(page).locator('.recent-path').allTextContents()).toEqual(['/notes/deep/b.md', 'C:\\docs\\c.md', '/notes/a.md']);
    expect(await pane(page).locator('.recent-list button').first().getAttribute('title')).toBe('/notes/deep/b.md');
    expect(await pane(page).locator('.sidebar-clear').textContent()).toBe('Clear recent');
    // Right under a short list, not at the foot of the window.
    const [list, clear] = await Promise.all([pane(page).locator('.recent-list').boundingBox(), pane(page).locator('.sidebar-clear').boundingBox()]);
    expect(clear!.y - (list!.y + list!.height)).toBe(10);
    expect(await loads(page)).toBe(1);
    const width = await pane(page).evaluate((p) => p.getBoundingClientRect().width);
    expect(width).toBe(260);
  });

  it.each([
    ['an empty list', {}],
    ['a failing load', { recent: ['/notes/a.md'], failures: { get_recent_files: 'Could not get user data dir: unknown path' } }],
  ])('shows the empty text for %s, with no Clear button', async (_case, setup) => {
    const page = await start(setup);
    await openPane(page);
    await poll(() => loads(page)).toBe(1);
    expect(await pane(page).locator('.sidebar-empty').textContent()).toBe('No recent files yet.');
    expect(await pane(page).locator('.sidebar-clear').count()).toBe(0);
  });

  it('reloads after an open and a Save as, not after a plain Save', async () => {
    const page = await start({ openDialog: ['/notes/a.md'], saveDialog: ['/notes/copy.md'] });
    await openPane(page);
    await poll(() => pane(page).locator('.sidebar-empty').count()).toBe(1);

    await page.keyboard.press('Control+o');
    await poll(() => names(page)).toEqual(['a.md']);

    // The host records the saved file, but a plain Save leaves the pane as it was.
    await page.keyboard.press('Control+t');
    await typeAtEnd(page, 'new text');
    await page.keyboard.press('Control+Shift+s');
    await poll(() => names(page)).toEqual(['copy.md', 'a.md']);
    const before = await loads(page);
    await page.evaluate(() => {
      window.__fakeHost.state.recent.unshift('/notes/deep/b.md');
    });
    await typeAtEnd(page, ' more');
    await page.keyboard.press('Control+s');
    await expectToast(page, 'Saved');
    expect(await loads(page)).toBe(before);
    expect(await names(page)).toEqual(['copy.md', 'a.md']);

    // Events from the host and opens from the pane itself move it too.
    await session.current.emit('file://open-external', '/notes/deep/b.md');
    await poll(() => names(page)).toEqual(['b.md', 'copy.md', 'a.md']);
    await pane(page).locator('.recent-list button', { hasText: 'a.md' }).click();
    await poll(() => fileName(page)).toBe('a.md');
    await poll(() => names(page)).toEqual(['a.md', 'b.md', 'copy.md']);
  });

  it('switches to a file that is already open, keeping its unsaved edits', async () => {
    const page = await start({ openDialog: ['/notes/a.md'], recent: ['/notes/a.md'] });
    await page.keyboard.press('Control+o');
    await poll(() => fileName(page)).toBe('a.md');
    await typeAtEnd(page, 'unsaved');
    await page.keyboard.press('Control+t');
    await openPane(page);
    await pane(page).locator('.recent-list button', { hasText: 'a.md' }).click();
    await poll(() => fileName(page)).toBe('a.md');
    expect(await tabNames(page)).toEqual(['untitled.md', 'a.md', 'untitled.md']);
    expect(await page.locator('.cm-content').textContent()).toContain('unsaved');
    await poll(() => dirtyMarks(page)).toBe(3);
  });

  it('keeps an entry whose file is gone and says why it could not open', async () => {
    const page = await start({ recent: ['/notes/a.md'] });
    await openPane(page);
    await poll(() => names(page)).toEqual(['a.md']);
    await page.evaluate(() => {
      delete window.__fakeHost.state.files['/notes/a.md'];
    });
    await pane(page).locator('.recent-list button').click();
    await expectToast(page, 'Could not open: No such file or directory (os error 2)');
    expect(await names(page)).toEqual(['a.md']);
  });

  it('clears the list, and keeps it when clearing fails', async () => {
    const page = await start({ recent: ['/notes/a.md', '/notes/deep/b.md'], failures: { clear_recent_files: 'Permission denied (os error 13)' } });
    await openPane(page);
    await poll(() => names(page)).toEqual(['a.md', 'b.md']);
    await pane(page).locator('.sidebar-clear').click();
    await poll(async () => (await page.evaluate(() => window.__fakeHost.state.calls)).some((c) => c.command === 'clear_recent_files')).toBe(true);
    expect(await names(page)).toEqual(['a.md', 'b.md']);
    expect(await page.locator('.toast').count()).toBe(0);

    await page.evaluate(() => {
      delete window.__fakeHost.state.failures.clear_recent_files;
    });
    await pane(page).locator('.sidebar-clear').click();
    await poll(() => pane(page).locator('.sidebar-empty').textContent()).toBe('No recent files yet.');
    expect(await pane(page).locator('.sidebar-clear').count()).toBe(0);
    expect((await session.current.host()).recent).toEqual([]);
  });

  it('is gone in focus mode and loads again when focus mode ends', async () => {
    const page = await start({ recent: ['/notes/a.md'] });
    await openPane(page);
    await poll(() => loads(page)).toBe(1);
    await page.keyboard.press('F11');
    await page.waitForSelector('.app.focus-active');
    expect(await pane(page).count()).toBe(0);
    await page.keyboard.press('Escape');
    await pane(page).waitFor();
    await poll(() => loads(page)).toBe(2);
  });
});
