// A file that another program shortens under an open tab, end to end: the
// cursor sits past the new end when the text is reloaded, and the window
// keeps its tabs and shows the new text, from a clean tab that reloads by
// itself, through a burst of rewrites, and from a dirty tab's Reload.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { programWindow } from '../xserver.mjs';
import { freshPage, openDocument } from './program.mjs';

const slow = { timeout: 120_000 };

describe('a file shortened by another program in the real program', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-shortened-'));
  const note = join(dir, 'long note.md');
  const other = join(dir, 'other.md');
  // About 600 characters, so a cursor at its end lies far past the short text.
  const long = Array.from({ length: 20 }, (_, i) => `Line ${i + 1} of the note as it was saved.`).join('\n') + '\n';
  const short = 'Thirty bytes, written outside';
  let app;
  let x;
  /** The tab bar once the note is open. */
  let tabs;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const editorText = () => page(`return [...document.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\\n')`);
  const tabNames = () => page(`return [...document.querySelectorAll('.tab .tab-name')].map((t) => t.textContent)`);
  const dirtyMarks = () => page('return document.querySelectorAll(".dirty-indicator").length');
  const pageErrors = () => page('return window.__errors');
  const until = async (probe, what, timeoutMs = 20_000) => assert.ok(await eventually(probe, timeoutMs), what);
  /** Another program's save: a new file put in place of the old one. */
  const replaceOnDisk = (text) => {
    writeFileSync(join(dir, 'incoming'), text);
    renameSync(join(dir, 'incoming'), note);
  };

  async function typeAtEnd(text) {
    await page('document.querySelector(".cm-content").focus()');
    await x.press('ctrl+End');
    await x.type(text);
  }

  /** The window as it should stand: all its tabs, the note active with `text`, nothing thrown. */
  async function standsWith(text) {
    await until(async () => (await editorText()) === text, `the editor shows the text on disk: ${JSON.stringify(await editorText())}`);
    assert.deepEqual(await tabNames(), tabs);
    assert.deepEqual(await pageErrors(), []);
  }

  before(async () => {
    app = await freshPage();
    x = await programWindow();
    writeFileSync(other, '# Other\n');
    await page(`
      window.__errors = [];
      window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));`);
    await openDocument(app, other);
    await until(async () => (await editorText()).startsWith('# Other'), 'the other note opens');
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  it('reloads a clean tab whose cursor is past the new end, and after a burst of rewrites', slow, async () => {
    writeFileSync(note, long);
    await openDocument(app, note);
    await until(async () => (await editorText()).startsWith('Line 1 of'), 'the note is shown');
    tabs = await tabNames();
    assert.ok(tabs.includes('other.md') && tabs.includes('long note.md'), `the tabs: ${tabs}`);
    await typeAtEnd('typed');
    await until(async () => (await dirtyMarks()) === 1, 'the note is dirty');
    await x.press('ctrl+s');
    await until(() => readFileSync(note, 'utf8') === `${long}typed`, 'Ctrl+S writes the note');
    await until(async () => (await dirtyMarks()) === 0, 'the note is clean after the save');

    replaceOnDisk(short);
    await standsWith(short);

    // Another program saving over and over; the last version is the short one.
    for (let i = 0; i < 3000; i++) writeFileSync(note, i % 2 === 0 ? `${long}typed` : short);
    await standsWith(short);
  });

  it("reloads a dirty tab from the bar's Reload with the cursor past the new end", slow, async () => {
    replaceOnDisk(long);
    await standsWith(long);
    await typeAtEnd('unsaved');
    await until(async () => (await dirtyMarks()) === 1, 'the note is dirty');
    replaceOnDisk(short);
    await until(() => page('return document.querySelector(".disk-change-bar") !== null'), 'the bar offers the text on disk');
    const [cx, cy] = await page(`
      const button = [...document.querySelectorAll('.disk-change-bar button')].find((b) => b.textContent.includes('Reload'));
      const r = button.getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];`);
    await x.click(cx, cy);
    await standsWith(short);
    assert.equal(await dirtyMarks(), 0);
  });
});
