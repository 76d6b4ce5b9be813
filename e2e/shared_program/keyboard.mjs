// Keyboard-only use in the real program, with real key presses sent through
// the X server: F6 and Shift+F6 between the window's parts, the arrows
// along the toolbar and the tab bar, Tab kept inside a dialog and the palette,
// Escape giving the focus back to the button they were opened from, and the
// ring that shows where the focus is. WebKitGTK decides itself which key
// events a page sees and when :focus-visible applies, so the browser flows
// alone cannot prove these.

import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { eventually } from '../harness.mjs';
import { programWindow } from '../xserver.mjs';
import { freshPage } from './program.mjs';

const slow = { timeout: 120_000 };

describe('keyboard only, pressed through the X server', () => {
  let app;
  let x;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const until = async (probe, what) => assert.ok(await eventually(probe, 20_000), what);
  /** The part of the window the focus is in, as the screen reader names it. */
  const part = () =>
    page(`
      const at = document.activeElement;
      if (!at || at === document.body) return 'nowhere';
      const part = at.closest('[role="toolbar"], .tab-bar, [role="region"], .cm-content');
      if (!part) return 'outside';
      return part.matches('.tab-bar') ? 'tab bar' : part.getAttribute('aria-label');`);
  const focusedName = () => page('return document.activeElement?.getAttribute("aria-label") ?? null');
  const untilPart = (expected) => until(async () => (await part()) === expected, `the focus moves to ${expected}`);
  const untilFocused = (expected) => until(async () => (await focusedName()) === expected, `the focus moves to ${expected}`);

  /** Presses F6 until the focus is in `expected`, as a user does who knows where they want to go. */
  async function moveTo(expected) {
    for (let i = 0; i < 8 && (await part()) !== expected; i++) {
      const before = await part();
      await x.press('F6');
      await until(async () => (await part()) !== before, `F6 moves on from ${before}`);
    }
    assert.equal(await part(), expected);
  }

  /** Two tabs, the outline on the left of the editor and the AI pane on its right. */
  before(async () => {
    app = await freshPage();
    x = await programWindow();
    await until(() => page('return document.activeElement?.classList.contains("cm-content") ?? false'), 'the editor has the keys');
    await x.press('ctrl+t');
    await until(() => page('return document.querySelectorAll(".tab").length === 2'), 'a second tab');
    await x.press('ctrl+k');
    await x.press('ctrl+j');
    await until(
      () => page('return ["Outline", "AI Assist"].every((name) => document.querySelector(`[role="region"][aria-label="${name}"]`))'),
      'the outline and the AI pane are on screen',
    );
    await untilPart('Editor');
  });

  it('F6 and Shift+F6 visit the window’s parts in order, wrapping', slow, async () => {
    // The window is too narrow for the preview beside both panes: it gives way in the split.
    for (const expected of ['AI Assist', 'Toolbar', 'tab bar', 'Outline', 'Editor']) {
      await x.press('F6');
      await untilPart(expected);
    }
    for (const expected of ['Outline', 'tab bar', 'Toolbar', 'AI Assist', 'Editor']) {
      await x.press('shift+F6');
      await untilPart(expected);
    }
    // Without the outline the preview comes back, between the editor and the right pane.
    await x.press('ctrl+k');
    await until(() => page('return document.querySelector(`[role="region"][aria-label="Preview"]`) !== null'), 'the preview shows');
    for (const expected of ['Preview', 'AI Assist', 'Toolbar']) {
      await x.press('F6');
      await untilPart(expected);
    }
    for (const expected of ['AI Assist', 'Preview', 'Editor']) {
      await x.press('shift+F6');
      await untilPart(expected);
    }
  });

  it('moves along the toolbar and the tab bar with the arrows, one Tab stop each', slow, async () => {
    await moveTo('Toolbar');
    await untilFocused('Sidebar');
    await x.press('Right');
    await untilFocused('New');
    await x.press('Left');
    await x.press('Left');
    await untilFocused('Export DOCX');
    await x.press('Home');
    await x.press('Right');
    await untilFocused('New');

    await x.press('Tab');
    await untilPart('tab bar');
    assert.equal(await page('return document.activeElement.getAttribute("aria-selected")'), 'true', 'the tab bar’s stop is the selected tab');
    await x.press('shift+Tab');
    await untilFocused('New');

    await x.press('Tab');
    await untilPart('tab bar');
    await x.press('Left');
    await until(() => page('return document.activeElement.getAttribute("aria-selected") === "false"'), 'the other tab has the focus');
    await x.press('Return');
    await until(() => page('return document.querySelector(".tab").classList.contains("active")'), 'Enter selects it');
    await untilPart('Editor');
  });

  it('keeps Tab inside the settings dialog and the palette, and Escape gives the focus back to their buttons', slow, async () => {
    await moveTo('Toolbar');
    await x.press('End');
    for (let i = 0; i < 3; i++) await x.press('Left');
    await untilFocused('Settings');

    // The ring WebKitGTK draws for a focus the keyboard moved, in the theme's accent.
    const ring = await page(`
      const style = getComputedStyle(document.activeElement, null);
      const probe = document.createElement('span');
      probe.style.color = 'var(--accent)';
      document.body.append(probe);
      const accent = getComputedStyle(probe).color;
      probe.remove();
      return [document.activeElement.matches(':focus-visible'), style.outlineStyle, style.outlineWidth, style.outlineColor === accent];`);
    assert.deepEqual(ring, [true, 'solid', '2px', true], 'a 2px ring in the accent colour');

    await x.press('Return');
    await until(() => page('return document.querySelector(".settings-modal") !== null'), 'the settings dialog opens');
    for (let i = 0; i < 25; i++) await x.press(i % 4 === 3 ? 'shift+Tab' : 'Tab');
    await until(() => page('return document.activeElement?.closest(".settings-modal") !== null'), 'Tab stays in the dialog');
    await x.press('Escape');
    await until(() => page('return document.querySelector(".settings-modal") === null'), 'Escape closes it');
    await untilFocused('Settings');

    for (let i = 0; i < 6; i++) await x.press('Left');
    await untilFocused('Command palette');
    await x.press('Return');
    await until(() => page('return document.activeElement?.classList.contains("cmd-input") ?? false'), 'the palette takes the keys');
    await x.press('Tab');
    await x.press('shift+Tab');
    await until(() => page('return document.activeElement?.classList.contains("cmd-input") ?? false'), 'Tab stays in its field');
    await x.press('Escape');
    await until(() => page('return document.querySelector(".cmd-palette") === null'), 'Escape closes it');
    await untilFocused('Command palette');
  });
});
