// Vim keys in the real program: Escape, `i` and `:` are keys WebKitGTK hands
// to the editor its own way, so the modes and `:w` are proven with presses
// sent through the X server. The setting is the shared program's, so the
// group switches it off again whatever happens.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { programWindow } from '../xserver.mjs';
import { freshPage, openDocument } from './program.mjs';

const slow = { timeout: 120_000 };

describe('Vim keys, pressed through the X server', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-vim-'));
  const note = join(dir, 'vim note.md');
  let app;
  let x;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const mode = () => page('return document.querySelector(".statusbar-vim-mode")?.textContent ?? null');
  const until = async (probe, what, timeoutMs) => assert.ok(await eventually(probe, timeoutMs), what);
  const untilMode = (expected) => until(async () => (await mode()) === expected, `the status bar shows ${expected}`);

  async function paletteCommand(query) {
    await x.press('ctrl+p');
    await until(() => page('return document.activeElement?.className === "cmd-input"'), 'the palette opens');
    await x.type(query);
    await until(() => page('return document.querySelectorAll(".cmd-item").length === 1'), `one row for ${query}`);
    await x.press('Return');
    await until(() => page('return document.querySelector(".cmd-palette") === null'), 'the palette closes');
  }

  before(async () => {
    writeFileSync(note, 'Vim note.\n');
    app = await freshPage();
    x = await programWindow();
  });

  after(async () => {
    rmSync(dir, { recursive: true, force: true });
    await freshPage();
    if ((await mode()) !== null) await paletteCommand('disable vim keys');
  });

  it('moves between modes, shows them in the status bar and saves with :w', slow, async () => {
    await openDocument(app, note);
    await until(() => page('return document.querySelector(".toolbar-file .file-name")?.textContent === "vim note.md"'), 'the note opens');
    await until(() => page('return document.activeElement?.classList.contains("cm-content") ?? false'), 'the editor has the keys');

    await paletteCommand('enable vim keys');
    await untilMode('NORMAL');
    await until(() => page('return document.activeElement?.classList.contains("cm-content") ?? false'), 'the keys are back in the editor');

    await x.press('Escape');
    await untilMode('NORMAL');
    await x.press('i');
    await untilMode('INSERT');
    await x.type('Typed in insert mode. ');
    await until(() => page('return document.querySelector(".cm-content").textContent.startsWith("Typed in insert mode. Vim note.")'), 'the text lands at the cursor');
    await x.press('Escape');
    await untilMode('NORMAL');
    // In normal mode a letter is a command: `x` deletes instead of typing.
    await x.press('x');
    await until(() => page('return document.querySelector(".cm-content").textContent.startsWith("Typed in insert mode.Vim note.")'), 'x deletes the blank under the cursor');

    await x.type(':w');
    await x.press('Return');
    await until(() => readFileSync(note, 'utf8') === 'Typed in insert mode.Vim note.\n', ':w writes the note to the disk');

    await paletteCommand('disable vim keys');
    await until(async () => (await mode()) === null, 'the status bar names no mode once Vim keys are off');
  });
});
