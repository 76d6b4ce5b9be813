// Keys and focus in the real program, with real key presses and clicks sent
// through the X server (xdotool): every row of the shortcut table, and where
// the keyboard focus is after the steps that change tabs or close the palette.
// WebKitGTK delivers keys unlike Chromium (Ctrl+Shift+Tab arrives with `key`
// "Unidentified"), so the browser flows alone cannot prove these.
//
// Panels that are not drawn yet (settings dialog, find panel, side panes) are
// checked by what the workspace shows today, the toolbar button's "active"
// class, and by the panel itself where there is one.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { programWindow, findWindow, windowShown, xdotool } from '../xserver.mjs';
import { freshPage as loadPageAnew } from './program.mjs';

const slow = { timeout: 120_000 };

describe('keys and focus, pressed through the X server', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-keys-'));
  const note = join(dir, 'notes', 'keys note.md');
  let app;
  let x;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const count = (selector) => page('return document.querySelectorAll(arguments[0]).length', selector);
  const editorText = () => page(`const e = document.querySelector('.cm-content'); return e ? e.textContent : ''`);
  const editorHasFocus = () => page('return !!document.activeElement?.classList.contains("cm-content")');
  const activeTab = () => page(`return [...document.querySelectorAll('.tab')].findIndex((t) => t.classList.contains('active'))`);
  const buttonActive = (label) =>
    page(`return !!document.querySelector('.toolbar [aria-label="' + arguments[0] + '"]')?.classList.contains('active')`, label);
  /** The last key the page saw that is not a modifier: [key, code, defaultPrevented]. */
  const lastKey = () => page('return window.__keys.at(-1) ?? null');
  const until = async (probe, what, timeoutMs) => assert.ok(await eventually(probe, timeoutMs), what);

  async function clickOn(selector) {
    const [cx, cy] = await page(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]`,
      selector,
    );
    await x.click(cx, cy);
  }

  /** A fresh page: one tab with the welcome text, the editor focused, keys logged. */
  async function freshPage() {
    await loadPageAnew();
    await until(editorHasFocus, 'the editor has the focus at start', 20_000);
    await page(`
      window.__keys = [];
      window.addEventListener('keydown', (e) => {
        if (!['Control', 'Shift', 'Alt', 'Meta'].includes(e.key)) window.__keys.push([e.key, e.code, e.defaultPrevented]);
      });`);
  }

  async function tabs(n) {
    for (let i = 1; i < n; i++) await x.press('ctrl+t');
    await until(async () => (await count('.tab')) === n, `${n} tabs`);
  }

  const fileName = () => page('return document.querySelector(".toolbar-file .file-name")?.textContent');

  /**
   * Answers the open dialog with the note's path in its location field
   * (Ctrl+L selects what the field holds). Keys sent before the dialog is
   * ready to take them are lost, and nothing outside tells when it is, so
   * the answer is given again until the note opens.
   */
  async function openNote() {
    await x.press('ctrl+o');
    const dialog = await findWindow('Open');
    assert.ok(dialog, 'the open dialog shows');
    for (let attempt = 0; attempt < 5 && (await fileName()) !== 'keys note.md'; attempt++) {
      if (!windowShown('Open')) break;
      xdotool('windowfocus', '--sync', dialog);
      xdotool('key', '--clearmodifiers', 'ctrl+l');
      xdotool('type', '--delay', '30', note);
      xdotool('key', 'Return');
      await eventually(async () => (await fileName()) === 'keys note.md', 5_000);
    }
    await until(async () => (await fileName()) === 'keys note.md', 'the note opens');
  }

  async function closeDialog(title) {
    const dialog = await findWindow(title);
    assert.ok(dialog, `the ${title} dialog shows`);
    for (let attempt = 0; attempt < 5 && windowShown(title); attempt++) {
      xdotool('windowfocus', '--sync', dialog);
      xdotool('key', 'Escape');
      await eventually(() => !windowShown(title), 5_000);
    }
    assert.ok(!windowShown(title), `the ${title} dialog closes`);
  }

  const findPanelShown = async () => (await count('.find-panel, .cm-search')) > 0;
  const typedLandsInEditor = async () => {
    await x.type('zqx');
    await until(async () => (await editorText()).includes('zqx'), 'the next keys land in the active editor');
  };

  before(async () => {
    mkdirSync(join(dir, 'notes'));
    writeFileSync(note, 'Keys note.\n');
    app = await loadPageAnew();
    x = await programWindow();
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  // One row per line of the shortcut table, in its order, plus the variants
  // that must do nothing. `prevented`: whether the key was kept from the web
  // view's own handling by the time the window saw it.
  const rows = [
    {
      keys: 'ctrl+comma',
      prevented: true,
      effect: async () => {
        assert.doesNotMatch(await editorText(), /,$/);
        // Once the settings dialog draws, it is the one that shows.
        const dialog = await page('return document.querySelector("[role=dialog]")?.getAttribute("aria-label") ?? null');
        assert.ok(dialog === null || dialog === 'Settings', `no dialog but Settings (saw ${dialog})`);
      },
    },
    {
      keys: 'ctrl+p',
      prevented: true,
      effect: () => until(() => page('return document.activeElement?.className === "cmd-input"'), 'the palette opens with its field focused'),
    },
    { keys: 'ctrl+shift+p', prevented: false, effect: async () => assert.equal(await count('.cmd-palette'), 0) },
    { keys: 'ctrl+f', prevented: true, effect: () => until(findPanelShown, 'a find panel shows') },
    { keys: 'ctrl+shift+f', prevented: true, effect: async () => assert.doesNotMatch(await editorText(), /F$/) },
    { keys: 'F11', prevented: true, effect: () => until(() => count('.app.focus-active'), 'focus mode is on') },
    {
      keys: 'Escape',
      before: async () => {
        await x.press('F11');
        await until(() => count('.app.focus-active'), 'focus mode is on');
      },
      prevented: false,
      effect: () => until(async () => (await count('.app.focus-active')) === 0 && (await count('.toolbar')) === 1, 'focus mode ends'),
    },
    {
      keys: 'shift+x',
      prevented: false,
      effect: () => until(async () => (await editorText()).includes('X'), 'a key without Ctrl types'),
    },
    { keys: 'ctrl+t', prevented: true, effect: () => until(async () => (await count('.tab')) === 2, 'a new tab') },
    { keys: 'ctrl+shift+t', prevented: false, effect: async () => assert.equal(await count('.tab'), 0) },
    {
      keys: 'ctrl+w',
      before: () => tabs(2),
      prevented: true,
      effect: () => until(async () => (await count('.tab')) === 0, 'the active tab closes'),
    },
    {
      keys: 'ctrl+shift+w',
      before: () => tabs(2),
      prevented: true,
      effect: () => until(async () => (await count('.tab')) === 0, 'the active tab closes'),
    },
    // With three tabs and the last active, next wraps to the first, previous goes to the second.
    { keys: 'ctrl+Tab', before: () => tabs(3), prevented: true, effect: () => until(async () => (await activeTab()) === 0, 'the next tab, wrapping') },
    { keys: 'ctrl+shift+Tab', before: () => tabs(3), prevented: true, effect: () => until(async () => (await activeTab()) === 1, 'the previous tab') },
    { keys: 'ctrl+n', prevented: true, effect: () => until(async () => (await count('.tab')) === 2, 'a new tab') },
    { keys: 'ctrl+shift+n', prevented: true, effect: () => until(async () => (await count('.tab')) === 2, 'a new tab') },
    { keys: 'ctrl+o', prevented: true, effect: () => closeDialog('Open') },
    {
      keys: 'ctrl+s',
      before: async () => {
        await openNote();
        await x.press('ctrl+End');
        await x.type(' Saved by key.');
        await until(async () => (await editorText()).endsWith('Saved by key.'), 'typed');
      },
      prevented: true,
      effect: () => until(() => readFileSync(note, 'utf8') === 'Keys note.\n Saved by key.', 'the note is written to the disk'),
    },
    { keys: 'ctrl+shift+s', prevented: true, effect: () => closeDialog('Save') },
    { keys: 'ctrl+backslash', prevented: true, effect: () => until(() => count('.panes.pane-editor'), 'editor only') },
    { keys: 'ctrl+b', prevented: true, effect: () => until(() => buttonActive('Sidebar'), 'the sidebar is open') },
    { keys: 'ctrl+j', prevented: true, effect: () => until(() => buttonActive('AI tools'), 'the AI pane is open') },
    { keys: 'ctrl+k', prevented: true, effect: () => until(() => buttonActive('Outline'), 'the outline is open') },
    { keys: 'ctrl+e', prevented: true, effect: () => until(() => buttonActive('Vault'), 'the vault is open') },
    {
      keys: 'ctrl+z',
      before: async () => {
        await x.press('ctrl+End');
        await x.type('undone');
        await until(async () => (await editorText()).includes('undone'), 'typed');
      },
      // The editor handles it (and keeps it from the web view) before the window sees it.
      prevented: undefined,
      effect: () => until(async () => !(await editorText()).includes('undone'), 'the editor undoes'),
    },
  ];

  for (const { keys, before: setUp, prevented, effect } of rows) {
    it(keys, slow, async () => {
      await freshPage();
      await setUp?.();
      const seen = (await page('return window.__keys.length')) + 1;
      await x.press(keys);
      await until(async () => (await page('return window.__keys.length')) >= seen, 'the page saw the key');
      const [key, code, wasPrevented] = await lastKey();
      if (prevented !== undefined) assert.equal(wasPrevented, prevented, `${keys} arrived as key "${key}", code "${code}"`);
      await effect();
    });
  }

  // Where the keys go next: always the active editor.
  const focusRows = [
    { name: 'Ctrl+T', step: () => x.press('ctrl+t'), done: async () => (await count('.tab')) === 2 },
    { name: 'Ctrl+N', step: () => x.press('ctrl+n'), done: async () => (await count('.tab')) === 2 },
    { name: 'the toolbar’s New', step: () => clickOn('.toolbar [aria-label="New"]'), done: async () => (await count('.tab')) === 2 },
    {
      name: 'the tab bar’s +',
      step: async () => {
        await tabs(2);
        await clickOn('.tab-new');
      },
      done: async () => (await count('.tab')) === 3,
    },
    {
      name: 'Ctrl+W',
      step: async () => {
        await tabs(2);
        await x.press('ctrl+w');
      },
      done: async () => (await count('.tab')) === 0,
    },
    {
      name: 'the active tab’s close mark',
      step: async () => {
        await tabs(2);
        await clickOn('.tab.active .tab-close');
      },
      done: async () => (await count('.tab')) === 0,
    },
    {
      name: 'a click on another tab',
      step: async () => {
        await tabs(2);
        await clickOn('.tab:first-child');
      },
      done: async () => (await activeTab()) === 0,
    },
    {
      name: 'Ctrl+Shift+Tab',
      step: async () => {
        await tabs(2);
        await x.press('ctrl+shift+Tab');
      },
      done: async () => (await activeTab()) === 0,
    },
    {
      name: 'Escape in the palette, after Tab',
      step: async () => {
        await x.press('ctrl+p');
        await until(() => count('.cmd-input'), 'the palette opens');
        await x.press('Tab');
        await x.press('Escape');
      },
      done: async () => (await count('.cmd-palette')) === 0,
    },
    {
      name: 'a palette command',
      step: async () => {
        await x.press('ctrl+p');
        await until(() => count('.cmd-input'), 'the palette opens');
        await x.type('new tab');
        await x.press('Return');
      },
      done: async () => (await count('.cmd-palette')) === 0 && (await count('.tab')) === 2,
    },
  ];

  for (const { name, step, done } of focusRows) {
    it(`the active editor has the focus after ${name}`, slow, async () => {
      await freshPage();
      await step();
      await until(done, `${name} was done`);
      await until(editorHasFocus, 'the editor has the focus');
      await typedLandsInEditor();
    });
  }

  it('keeps the focus in the editor when a toolbar button is clicked, so Space types', slow, async () => {
    await freshPage();
    await x.press('ctrl+End');
    await clickOn('.toolbar [aria-label="Outline"]');
    await until(() => buttonActive('Outline'), 'the outline is open');
    await x.press('space');
    await x.type('q');
    await until(async () => / q$/.test(await editorText()), 'Space typed a blank');
    assert.ok(await buttonActive('Outline'), 'Space did not press the button again');
  });

  it('leaves the palette open when Enter finds nothing to run', slow, async () => {
    await freshPage();
    await x.press('ctrl+p');
    await until(() => count('.cmd-input'), 'the palette opens');
    await x.type('qqqq');
    await until(() => count('.cmd-empty'), 'nothing matches');
    await x.press('Return');
    await x.press('BackSpace');
    await until(async () => (await page('return document.querySelector(".cmd-input")?.value')) === 'qqq', 'the field still takes keys');
  });
});
