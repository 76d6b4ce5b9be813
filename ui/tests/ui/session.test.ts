import { describe, expect, it } from 'vitest';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { expectToast, fileName, poll, tabNames } from './flowHelpers';

const session = appPerTest();
const start = (setup: FakeHostSetup = {}) => session.open(setup, { waitFor: '.cm-content' });

const files = { '/docs/a.md': '# A\n', '/docs/b.md': 'bee\n', '/docs/c.md': '# C\n' };
const lastSession = {
  tabs: [
    { path: '/docs/a.md', cursor: 0, top: 0 },
    { path: '/docs/gone.md', cursor: 0, top: 0 },
    { path: '/docs/b.md', cursor: 2, top: 0 },
    { path: '/docs/also-gone.md', cursor: 0, top: 0 },
  ],
  active: 2,
};

describe('the last session', { timeout: 90_000 }, () => {
  it('opens its documents again in order, the shown one shown, without the welcome, and counts the gone ones', async () => {
    const { page, host } = await start({ files, session: lastSession, recent: ['/docs/c.md'] });
    await poll(() => tabNames(page)).toEqual(['a.md', 'b.md']);
    expect(await fileName(page)).toBe('b.md');
    await expectToast(page, '2 documents from last time could not be opened');
    await poll(() => page.locator('.statusbar-cursor').textContent()).toBe('Ln 1, Col 3');
    // Opened again, not picked again: the recent list stays as it was.
    expect((await host()).recent).toEqual(['/docs/c.md']);
  });

  it('opens the documents the start names after it, the last one shown', async () => {
    const { page } = await start({ files, session: lastSession, startupDocument: '/docs/c.md' });
    await poll(() => tabNames(page)).toEqual(['a.md', 'b.md', 'c.md']);
    expect(await fileName(page)).toBe('c.md');
  });

  it('is left alone when the setting is off', async () => {
    const { page } = await start({ files, session: lastSession, settings: { restoreSession: false } });
    await poll(() => page.locator('.cm-content').textContent()).toContain('Welcome to Velloran Pro');
    expect(await tabNames(page)).toEqual([]);
  });

  it('goes with the answer to a close: the titled tabs, the shown one and where its cursor stood', async () => {
    const { page, host } = await start({ files, session: lastSession });
    await poll(() => tabNames(page)).toEqual(['a.md', 'b.md']);
    await page.locator('.cm-content').click();
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Control+t');
    await poll(() => tabNames(page)).toEqual(['a.md', 'b.md', 'untitled.md']);
    await page.locator('.tab-bar .tab').nth(1).click();
    await poll(() => fileName(page)).toBe('b.md');
    await session.current.emit('window://close-requested', null);
    await poll(async () => (await host()).shellCalls.find((c) => c.op === 'close_answer')?.args).toEqual({
      close: true,
      session: {
        tabs: [
          { path: '/docs/a.md', cursor: 0, top: 0 },
          { path: '/docs/b.md', cursor: 4, top: 0 },
        ],
        active: 1,
      },
    });
  });
});
