// File history end to end: a save in the real program keeps the text it
// replaced in the data folder, and Restore from the palette's "File history…"
// brings that text back into the tab, unsaved, as one step that Ctrl+Z undoes.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { programWindow } from '../xserver.mjs';
import { freshPage, openDocument } from './program.mjs';

const slow = { timeout: 120_000 };

describe('file history in the real program', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-history-'));
  const note = join(dir, 'history note.md');
  const first = '# Kept\nthe paragraph that will be deleted\n';
  let app;
  let x;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const editorText = () => page(`return [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\\n')`);
  const dirtyMarks = () => page('return document.querySelectorAll(".dirty-indicator").length');
  const until = async (probe, what, timeoutMs = 20_000) => assert.ok(await eventually(probe, timeoutMs), what);
  const clickOn = async (selector, text) => {
    const [cx, cy] = await page(
      `const found = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]));
       if (!found) return [-1, -1];
       const r = found.getBoundingClientRect();
       return [r.x + r.width / 2, r.y + r.height / 2];`,
      selector,
      text,
    );
    assert.ok(cx >= 0, `${selector} "${text}" is on screen`);
    await x.click(cx, cy);
  };

  before(async () => {
    app = await freshPage();
    x = await programWindow();
    writeFileSync(note, first);
    await openDocument(app, note);
    await until(async () => (await editorText()).startsWith('# Kept'), 'the note opens');
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  it('keeps the version a save replaced and restores it as one undoable change', slow, async () => {
    await page('document.querySelector(".cm-content").focus()');
    await x.press('ctrl+a');
    await x.type('# Kept');
    await x.press('Return');
    await x.type('rewritten');
    await x.press('ctrl+s');
    await until(() => readFileSync(note, 'utf8').includes('rewritten'), 'Ctrl+S writes the note');
    await until(async () => (await dirtyMarks()) === 0, 'the note is clean after the save');
    await until(() => existsSync(join(app.dir, 'data', 'com.velloran.pro', 'history', 'index.json')), 'the history keeps the replaced text');

    await x.press('ctrl+p');
    await until(() => page('return document.querySelector(".cmd-palette input") === document.activeElement'), 'the palette has the keys');
    await x.type('file history');
    await x.press('Return');
    await until(() => page('return document.querySelector(".history-version") !== null'), 'the dialog lists a version');
    await clickOn('.history-version', ' · ');
    await until(() => page('return document.querySelector(".history-merge .cm-mergeView") !== null'), 'the difference is shown');
    await clickOn('.history-modal button', 'Restore');
    await until(async () => (await editorText()) === first, `the editor shows the kept text: ${JSON.stringify(await editorText())}`);
    await until(async () => (await dirtyMarks()) === 1, 'the restored text is unsaved');
    assert.ok(readFileSync(note, 'utf8').includes('rewritten'), 'nothing is written until the user saves');

    await page('document.querySelector(".cm-content").focus()');
    await x.press('ctrl+z');
    await until(async () => (await editorText()).includes('rewritten'), 'Ctrl+Z takes the restore back in one step');
    await until(async () => (await dirtyMarks()) === 0, 'and the tab is clean again');
  });
});
