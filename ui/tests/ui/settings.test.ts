import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { appPerTest } from './harness/browser';
import type { FakeHostSetup } from './harness/fakeHost';
import { poll, toolbarButton } from './flowHelpers';

const session = appPerTest();

async function start(setup: FakeHostSetup = {}) {
  return (await session.open(setup, { waitFor: '.cm-content' })).page;
}

const dialog = (page: Page) => page.locator('.settings-modal');
const section = (page: Page, name: string) => page.locator('.settings-tabs button', { hasText: name });
const fieldLabels = (page: Page) => page.locator('.settings-content .settings-label').allTextContents();
const switchFor = (page: Page, label: string) => page.locator(`.settings-toggle .switch[aria-label="${label}"]`);
const slider = (page: Page, label: string) => page.locator(`.settings-content input[type="range"][aria-label="${label}"]`);

/** The records the page handed to set_settings, oldest first. */
async function saved(page: Page): Promise<Record<string, unknown>[]> {
  const state = await page.evaluate(() => window.__fakeHost.state.calls);
  return state.filter((c) => c.command === 'set_settings').map((c) => c.args.settings as Record<string, unknown>);
}

async function openSettings(page: Page) {
  await toolbarButton(page, 'Settings').click();
  await dialog(page).waitFor();
}

const rootVariable = (page: Page, name: string) =>
  page.evaluate((n) => document.documentElement.style.getPropertyValue(n), name);
const focusedClass = (page: Page) => page.evaluate(() => document.activeElement?.className ?? '');

// Each step changes one control of one section; the field and value it must save.
const steps: [string, string, (page: Page) => Promise<void>, string, unknown][] = [
  ['Appearance', 'the Nord swatch', (p) => p.locator('.theme-swatch', { hasText: 'Nord' }).click(), 'themeName', 'nord'],
  ['Appearance', 'the Spacious card', (p) => p.locator('.radio-card', { hasText: 'Spacious' }).click(), 'density', 'spacious'],
  ['Editor', 'the editor font', (p) => p.selectOption('select[aria-label="Editor font"]', 'georgia').then(() => {}), 'editorFontFamily', 'georgia'],
  ['Editor', 'the font size slider', (p) => slider(p, 'Font size').press('ArrowRight'), 'editorFontSize', 17],
  ['Editor', 'the line height slider', (p) => slider(p, 'Line height').press('ArrowLeft'), 'editorLineHeight', 1.7],
  ['Editor', 'the tab size pill 8', (p) => p.locator('.radio-pill', { hasText: '8' }).click(), 'editorTabSize', 8],
  ['Editor', 'line numbers', (p) => switchFor(p, 'Show line numbers').click(), 'showLineNumbers', false],
  ['Editor', 'word wrap', (p) => switchFor(p, 'Word wrap').click(), 'wordWrap', false],
  ['Editor', 'spell check', (p) => switchFor(p, 'Spell check').click(), 'spellCheck', true],
  ['Editor', 'WYSIWYG', (p) => switchFor(p, 'WYSIWYG-style preview (experimental)').click(), 'wysiwyg', true],
  ['Editor', 'Vim keys', (p) => switchFor(p, 'Vim keys').click(), 'vimKeys', true],
  ['Editor', 'the image folder', (p) => p.fill('input[aria-label="Image folder"]', 'pictures'), 'imageFolder', 'pictures'],
  ['Editor', 'the history days field', (p) => p.locator('input[aria-label="Keep file history (days)"]').press('ArrowUp'), 'historyDays', 15],
  ['Editor', 'the history size field', (p) => p.locator('input[aria-label="File history size limit (MB)"]').fill('50'), 'historyMegabytes', 50],
  ['Preview', 'the preview font', (p) => p.selectOption('select[aria-label="Preview font"]', 'system').then(() => {}), 'previewFontFamily', 'system'],
  ['Preview', 'the preview size slider', (p) => slider(p, 'Preview font size').press('ArrowLeft'), 'previewFontSize', 16],
  ['Preview', 'the width slider', (p) => slider(p, 'Max content width').press('ArrowLeft'), 'previewMaxWidth', 1080],
  ['Startup', 'the Editor pill', (p) => p.locator('.radio-pill', { hasText: 'editor' }).click(), 'startupView', 'editor'],
  ['Startup', 'the outline switch', (p) => switchFor(p, 'Show outline panel on startup').click(), 'outlineOpenByDefault', true],
  ['Startup', 'the AI switch', (p) => switchFor(p, 'Show AI panel on startup').click(), 'aiOpenByDefault', true],
  ['Startup', 'the vault switch', (p) => switchFor(p, 'Show vault panel on startup').click(), 'vaultOpenByDefault', true],
  ['Startup', 'the session switch', (p) => switchFor(p, 'Reopen last session').click(), 'restoreSession', false],
];

describe('settings dialog', { timeout: 120_000 }, () => {
  it('saves one whole record per change in every section, keeping unknown keys', async () => {
    const page = await start({ settings: { keptFromLater: 'yes' } });
    await openSettings(page);
    for (const [name, what, act, field, value] of steps) {
      await section(page, name).click();
      const before = (await saved(page)).length;
      await act(page);
      await poll(async () => (await saved(page)).length).toBe(before + 1);
      expect((await saved(page)).at(-1)![field], what).toEqual(value);
    }
    // Each change built on the one before: the last record holds them all.
    const last = (await saved(page)).at(-1)!;
    expect(last).toMatchObject(Object.fromEntries(steps.map(([, , , field, value]) => [field, value])));
    expect(last.keptFromLater).toBe('yes');
    // Applied at once, not on closing: density and theme already restyle the page.
    expect(await rootVariable(page, '--toolbar-min-h')).toBe('46px');
    expect(await page.evaluate(() => document.body.dataset.theme)).toBe('nord');
  });

  it('labels the slider with the value as it moves and saves each of five steps of a drag', async () => {
    const page = await start();
    await openSettings(page);
    await section(page, 'Editor').click();
    const font = slider(page, 'Font size');
    const box = (await font.boundingBox())!;
    const y = box.y + box.height / 2;
    let x = box.x + box.width / 3;
    await page.mouse.move(x, y);
    await page.mouse.down();
    // The press may already move the thumb; the drag starts from wherever it landed.
    const pressed = Number(await font.inputValue());
    const afterPress = (await saved(page)).length;
    for (let step = pressed + 1; step <= pressed + 5; step++) {
      // A few pixels at a time, far less than a step, so no value is skipped.
      while (!(await fieldLabels(page)).includes(`Font size \u2014 ${step}px`)) {
        x += 3;
        if (x > box.x + box.width) throw new Error(`the slider never reached ${step}`);
        await page.mouse.move(x, y);
      }
    }
    await page.mouse.up();
    const sizes = (await saved(page)).slice(afterPress).map((r) => r.editorFontSize);
    expect(sizes).toEqual([1, 2, 3, 4, 5].map((n) => pressed + n));
  });

  it('paints every swatch in its own theme and restyles the dialog itself on Sepia, kept after Escape', async () => {
    const page = await start();
    await openSettings(page);
    const swatchBackgrounds = await page.locator('.swatch-preview').evaluateAll((boxes) => boxes.map((b) => getComputedStyle(b).backgroundColor));
    expect(swatchBackgrounds).toEqual([
      'rgb(22, 24, 31)', 'rgb(13, 17, 23)', 'rgb(46, 52, 64)', 'rgb(0, 43, 54)',
      'rgb(255, 255, 255)', 'rgb(253, 246, 227)', 'rgb(244, 236, 216)',
    ]);
    await page.locator('.theme-swatch', { hasText: 'Sepia' }).click();
    await poll(() => dialog(page).evaluate((d) => getComputedStyle(d).backgroundColor)).toBe('rgb(244, 236, 216)');
    expect(await page.locator('.theme-swatch.active .swatch-label').textContent()).toBe('Sepia');
    // The swatches keep their own colours under the new theme.
    expect(await page.locator('.swatch-preview').first().evaluate((b) => getComputedStyle(b).backgroundColor)).toBe('rgb(22, 24, 31)');
    await page.keyboard.press('Escape');
    await poll(() => dialog(page).count()).toBe(0);
    expect(await page.evaluate(() => document.body.className)).toBe('theme-light');
    expect((await saved(page)).at(-1)!.themeName).toBe('sepia');
  });

  it.each([
    ['Escape', (p: Page) => p.keyboard.press('Escape')],
    ['Done', (p: Page) => p.locator('.settings-footer button.primary', { hasText: 'Done' }).click()],
    ['the close button', (p: Page) => p.locator('.settings-close').click()],
    ['a click on the backdrop', (p: Page) => p.mouse.click(20, 880)],
  ])('closes on %s, undoing nothing, and reopens on the section shown last', async (_how, close) => {
    const page = await start();
    await page.keyboard.press('Control+,');
    await dialog(page).waitFor();
    await section(page, 'Preview').click();
    await slider(page, 'Preview font size').press('ArrowRight');
    await close(page);
    await poll(() => dialog(page).count()).toBe(0);
    expect(await rootVariable(page, '--preview-fs')).toBe('18px');
    expect((await saved(page)).length).toBe(1);
    await poll(() => focusedClass(page)).toContain('cm-content');

    await page.keyboard.press('Control+,');
    await dialog(page).waitFor();
    expect(await page.locator('.settings-tabs button.active').textContent()).toBe(' Preview');
    expect(await fieldLabels(page)).toContain('Preview font size \u2014 18px');
  });

  it('opens from the palette entry', async () => {
    const page = await start();
    await page.keyboard.press('Control+p');
    await page.keyboard.type('Open settings');
    await page.keyboard.press('Enter');
    await dialog(page).waitFor();
    expect(await page.locator('.settings-tabs button.active').textContent()).toBe(' Appearance');
  });

  it('resets to exactly the defaults on the editor section, applied and saved at once', async () => {
    const page = await start({ settings: { editorFontSize: 20, themeName: 'nord', density: 'compact', keptFromLater: 1 } });
    await poll(() => page.evaluate(() => document.body.dataset.theme)).toBe('nord');
    await openSettings(page);
    await section(page, 'Editor').click();
    expect(await fieldLabels(page)).toContain('Font size \u2014 20px');
    await page.locator('.settings-footer button', { hasText: 'Reset to defaults' }).click();
    await poll(() => fieldLabels(page)).toContain('Font size \u2014 16px');
    expect(await page.locator('.settings-tabs button.active').textContent()).toBe(' Editor');
    const defaults = await page.evaluate(() => ({ ...window.__fakeHost.state.calls.at(-1)!.args.settings as object }));
    expect(defaults).not.toHaveProperty('keptFromLater');
    expect(defaults).toMatchObject({ themeName: 'tokyo-night', density: 'comfortable', editorFontSize: 16, previewMaxWidth: 1100 });
    expect(await page.evaluate(() => document.body.dataset.theme)).toBe('tokyo-night');
    expect(await rootVariable(page, '--toolbar-min-h')).toBe('36px');
    await section(page, 'Appearance').click();
    expect(await page.locator('.theme-swatch.active .swatch-label').textContent()).toBe('Tokyo Night');
    expect(await page.locator('.radio-card.active .radio-label').textContent()).toBe('Comfortable');
  });

  it('tells a stored width beyond the slider truthfully and changes it only when the slider moves', async () => {
    const page = await start({ settings: { previewMaxWidth: 1500 } });
    await openSettings(page);
    await section(page, 'Preview').click();
    expect(await fieldLabels(page)).toContain('Max content width \u2014 1500px');
    const width = slider(page, 'Max content width');
    expect(await width.inputValue()).toBe('1100');
    expect(await saved(page)).toEqual([]);
    expect(await page.locator('.settings-hint').last().textContent()).toBe('Long lines hurt readability. 700\u2013800px is the sweet spot.');
    await width.press('ArrowLeft');
    await poll(() => fieldLabels(page)).toContain('Max content width \u2014 1080px');
    expect((await saved(page)).map((r) => r.previewMaxWidth)).toEqual([1080]);
  });

  it('keeps its height and footer in place across sections, and draws drop-downs in the theme', async () => {
    const page = await start();
    await openSettings(page);
    const frame = async () => {
      const [box, footer] = await Promise.all([dialog(page).boundingBox(), page.locator('.settings-footer').boundingBox()]);
      return [box!.height, footer!.y];
    };
    // The dialog slides into place as it opens.
    await poll(() => page.evaluate(() => document.getAnimations().some((a) => a.playState === 'running'))).toBe(false);
    const first = await frame();
    for (const name of ['Editor', 'Preview', 'Startup', 'Appearance']) {
      await section(page, name).click();
      await poll(() => page.locator('.settings-tabs button.active').textContent()).toBe(` ${name}`);
      expect(await frame(), name).toEqual(first);
    }

    await section(page, 'Editor').click();
    const look = await page.locator('select[aria-label="Editor font"]').evaluate((select) => {
      const probe = document.createElement('div');
      probe.style.cssText = 'background: var(--bg); color: var(--fg)';
      select.parentElement!.append(probe);
      const theme = getComputedStyle(probe);
      const own = getComputedStyle(select);
      const result = { background: own.backgroundColor, color: own.color, themeBackground: theme.backgroundColor, themeColor: theme.color, appearance: own.appearance };
      probe.remove();
      return result;
    });
    expect(look.background).toBe(look.themeBackground);
    expect(look.color).toBe(look.themeColor);
    // WebKitGTK paints a native drop-down in the toolkit's grey over any background.
    expect(look.appearance).toBe('none');
  });

  it('widens the editor tabs to four columns at once with the 4 pill, the only one active', async () => {
    const page = await start();
    await openSettings(page);
    await section(page, 'Editor').click();
    const pills = page.locator('.radio-row.small').first().locator('.radio-pill');
    expect(await pills.allTextContents()).toEqual(['2', '4', '8']);
    expect(await page.locator('.settings-content .radio-pill.active').allTextContents()).toEqual(['2']);
    await pills.filter({ hasText: '4' }).click();
    await poll(() => page.evaluate(() => getComputedStyle(document.querySelector('.cm-content')!).tabSize)).toBe('4');
    expect(await page.locator('.settings-content .radio-pill.active').allTextContents()).toEqual(['4']);
  });

  it('is reachable and operable from the keyboard alone, with Tab kept inside', async () => {
    const page = await start();
    await page.click('.cm-content');
    await page.keyboard.press('Control+,');
    await dialog(page).waitFor();
    await poll(() => focusedClass(page)).toContain('settings-modal');

    // Tab walks close, the four sections, the swatches, the cards, reset and Done, then wraps to close.
    const seen: string[] = [];
    for (let i = 0; i < 18; i++) {
      await page.keyboard.press('Tab');
      seen.push(await page.evaluate(() => document.activeElement?.textContent?.trim() || document.activeElement?.className || ''));
    }
    expect(seen.slice(0, 5)).toEqual(['settings-close', 'Appearance', 'Editor', 'Preview', 'Startup']);
    expect(seen.slice(12, 18)).toEqual(['CompactTighter spacing, smaller icons', 'ComfortableDefault — balanced sizing', 'SpaciousBig icons, more breathing room', 'Reset to defaults', 'Done', 'settings-close']);
    await page.keyboard.press('Shift+Tab');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Done');

    // To the Editor section and its font size slider, moved with the arrows.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.settings-tabs button.active').textContent()).toBe(' Editor');
    for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Editor font');
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await poll(() => fieldLabels(page)).toContain('Font size \u2014 18px');
    // A switch flips with Space and says so to assistive tools.
    const spell = switchFor(page, 'Spell check');
    await spell.focus();
    expect(await spell.getAttribute('aria-pressed')).toBe('false');
    await page.keyboard.press('Space');
    await poll(() => spell.getAttribute('aria-pressed')).toBe('true');
    expect(await spell.getAttribute('class')).toBe('switch on');

    await page.keyboard.press('Escape');
    await poll(() => dialog(page).count()).toBe(0);
    await poll(() => focusedClass(page)).toContain('cm-content');
    expect((await saved(page)).map((r) => [r.editorFontSize, r.spellCheck])).toEqual([[17, false], [18, false], [18, true]]);
  });

  it('asks the host for its dictionaries only once spell checking is on', async () => {
    const asked = (page: Page) =>
      page.evaluate(() => window.__fakeHost.state.shellCalls.filter((c) => c.op === 'enable_spell_checking').length);
    const on = await start({ settings: { spellCheck: true } });
    await poll(() => asked(on)).toBe(1);
    await session.current.close();

    const page = await start();
    await openSettings(page);
    await section(page, 'Editor').click();
    expect(await asked(page)).toBe(0);
    await switchFor(page, 'Spell check').click();
    await poll(() => asked(page)).toBe(1);
    expect(await page.locator('.cm-content').getAttribute('spellcheck')).toBe('true');
  });

  it('keeps the window\'s shortcuts from the page behind it, Escape included', async () => {
    const page = await start();
    await page.keyboard.press('F11');
    await page.waitForSelector('.app.focus-active');
    await page.keyboard.press('Control+,');
    await dialog(page).waitFor();
    await page.keyboard.press('Control+p');
    await page.keyboard.press('F11');
    await page.keyboard.press('Escape');
    await poll(() => dialog(page).count()).toBe(0);
    expect(await page.locator('.cmd-palette').count()).toBe(0);
    expect(await page.locator('.app.focus-active').count()).toBe(1);
  });
});
