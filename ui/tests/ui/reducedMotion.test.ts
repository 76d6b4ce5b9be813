import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import { notePath, poll } from './flowHelpers';

const session = appPerTest();

const linked = [
  '[to the end](#the-end)',
  '',
  ...Array.from({ length: 120 }, (_, i) => `Filler paragraph ${i}.\n`),
  '## The End',
  '',
  ...Array.from({ length: 40 }, (_, i) => `More filler ${i}.\n`),
].join('\n');

async function start(reducedMotion: 'reduce' | 'no-preference'): Promise<Page> {
  const app = await session.open({ files: { [notePath]: linked } }, { waitFor: '.cm-content', reducedMotion });
  await app.emit('file://open-external', notePath);
  await app.page.waitForSelector('.preview-pane a[href="#the-end"]');
  return app.page;
}

const motionOf = (page: Page, selector: string) =>
  page.$eval(selector, (element) => {
    const style = getComputedStyle(element);
    return { name: style.animationName, duration: style.animationDuration };
  });

describe('the desktop asks for reduced motion', { timeout: 90_000 }, () => {
  // The page's own animations, so a rule that hid every animation everywhere
  // (or none) would show in the second row.
  it.each([
    ['reduce', { palette: 'none', dialog: 'none', backdrop: 'none' }, '0s'],
    ['no-preference', { palette: 'palette-in', dialog: 'modal-in', backdrop: 'backdrop-in' }, undefined],
  ] as const)('with %s, the palette and dialogs animate as %o', async (preference, names, duration) => {
    const page = await start(preference);

    await page.keyboard.press('Control+p');
    await page.waitForSelector('.cmd-palette');
    const palette = await motionOf(page, '.cmd-palette');
    const backdrop = await motionOf(page, '.modal-backdrop');
    await page.keyboard.press('Escape');
    await poll(() => page.locator('.cmd-palette').count()).toBe(0);

    await page.keyboard.press('Control+,');
    await page.waitForSelector('.settings-modal');
    const dialog = await motionOf(page, '.settings-modal');

    expect({ palette: palette.name, dialog: dialog.name, backdrop: backdrop.name }).toEqual(names);
    if (duration) expect([palette.duration, dialog.duration, backdrop.duration]).toEqual([duration, duration, duration]);
  });

  it('the preview scrolls without gliding: a link to a heading lands in the same task', async () => {
    const page = await start('reduce');
    const landed = await page.evaluate(() => {
      const pane = document.querySelector<HTMLElement>('.preview-pane')!;
      document.querySelector<HTMLElement>('.preview-pane a[href="#the-end"]')!.click();
      const heading = document.getElementById('the-end')!;
      return {
        behavior: getComputedStyle(pane).scrollBehavior,
        scrolled: pane.scrollTop > 0,
        offset: Math.round(heading.getBoundingClientRect().top - pane.getBoundingClientRect().top),
      };
    });
    expect(landed).toEqual({ behavior: 'auto', scrolled: true, offset: 0 });
  });
});
