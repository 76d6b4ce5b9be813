import type { Page } from 'playwright-core';
import { expect } from 'vitest';
import type { AppPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';

/** Polls until the value matches; generous, since a loaded machine makes every step slow. */
export const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });

/** A toolbar button by its accessible name. */
export const toolbarButton = (page: Page, label: string) => page.locator(`.toolbar [aria-label="${label}"]`);

/** Types at the end of the active document. */
export async function typeAtEnd(page: Page, text: string): Promise<void> {
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

export const fileName = (page: Page) => page.locator('.toolbar-file .file-name').textContent();
export const tabNames = (page: Page) => page.locator('.tab-bar .tab .tab-name').allTextContents();

/** Waits until the toast reads the text. */
export async function expectToast(page: Page, text: string): Promise<void> {
  await poll(() => page.locator('.toast').textContent()).toBe(text);
}

/** How many of the three dirty marks (toolbar, tab, status bar) are on screen. */
export async function dirtyMarks(page: Page): Promise<number> {
  const counts = await Promise.all(
    ['.toolbar-file .dirty-indicator', '.tab.active .tab-dot', '.statusbar .statusbar-dirty'].map((s) =>
      page.locator(s).count(),
    ),
  );
  return counts.reduce((a, b) => a + b, 0);
}

/**
 * Records whether the page suppressed the default handling of each key press.
 * Registered after the page's own window handler, so it sees that handler's verdict.
 */
export async function watchDefaultPrevented(page: Page): Promise<() => Promise<boolean | undefined>> {
  await page.evaluate(() => {
    window.addEventListener('keydown', (e) => {
      (window as unknown as { __prevented?: boolean }).__prevented = e.defaultPrevented;
    });
  });
  return () => page.evaluate(() => (window as unknown as { __prevented?: boolean }).__prevented);
}

export const notePath = '/notes/note.md';

/** Opens the page with `text` as the active document, handed over as a file opened from outside. */
export async function openWithDocument(session: AppPerTest, text: string, setup: FakeHostSetup = {}): Promise<Page> {
  const app = await session.open({ ...setup, files: { ...setup.files, [notePath]: text } });
  await app.emit('file://open-external', notePath);
  await app.page.waitForFunction(
    (line) => document.querySelector('.cm-content .cm-line')?.textContent === line,
    text.split('\n')[0],
  );
  return app.page;
}
