// Large documents in the real program: a 10 MB one opens, takes a key and is
// saved byte for byte; one just over the preview's 20 MB limit opens in the
// editor alone and the page says why. Both go through the host's read and
// write whole, which is where a limit on a message's size would show. (The
// 50 MB case is the benchmark's: it costs a minute here and proves nothing more.)

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually, selenium } from '../harness.mjs';
import { documentOf, firstParagraph } from '../bench/docs.mjs';
import { freshPage, openDocument } from './program.mjs';

const { Key } = selenium;
const slow = { timeout: 300_000 };
const MB = 1024 * 1024;

describe('documents of 10 and 24 MB in the real program', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-big-'));
  let app;
  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const until = async (probe, what, timeoutMs = 120_000) => assert.ok(await eventually(probe, timeoutMs), what);
  const shown = (name) =>
    page(
      `return document.querySelector('.toolbar-file .file-name')?.textContent === arguments[0]
         && !!document.querySelector('.cm-content')?.textContent.includes('Benchmark document')`,
      name,
    );

  before(async () => {
    app = await freshPage();
    // Every toast the page shows, however briefly, and every error it throws.
    await page(`
      window.__toasts = [];
      window.__errors = [];
      window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
      new MutationObserver(() => {
        const text = document.querySelector('.toast')?.textContent;
        if (text && window.__toasts.at(-1) !== text) window.__toasts.push(text);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    `);
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  it('opens a 10 MB document, takes a key at its top and saves it intact', slow, async () => {
    const text = documentOf(10 * MB);
    const file = join(dir, 'ten.md');
    writeFileSync(file, text);
    await openDocument(app, [file]);
    await until(() => shown('ten.md'), 'the 10 MB document is shown');
    // The caret at the end of the first paragraph, through the editor's own keys.
    await page('document.querySelector(".cm-content").focus()');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL).perform();
    await app.driver.actions().sendKeys(Key.DOWN, Key.DOWN, Key.END, 'Q').perform();
    await until(() => page('return !!document.querySelector(".dirty-indicator")'), 'the tab is marked unsaved', 30_000);
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    const expected = text.replace(firstParagraph, `${firstParagraph}Q`);
    await until(() => readFileSync(file, 'utf8').length === expected.length, 'the save reached the disk', 60_000);
    assert.ok(readFileSync(file, 'utf8') === expected, 'the file holds the document with the key and nothing else changed');
    await until(() => page('return !document.querySelector(".dirty-indicator")'), 'the tab is clean after the save', 30_000);
    assert.ok(!(await page('return window.__toasts')).some((t) => t.startsWith('Preview is off')), 'a 10 MB document keeps its preview');
  });

  it('opens a 24 MB document in the editor alone and says the preview is off', slow, async () => {
    const file = join(dir, 'over.md');
    writeFileSync(file, documentOf(24 * MB));
    await openDocument(app, [file]);
    await until(() => shown('over.md'), 'the 24 MB document is shown', 240_000);
    await until(
      () => page('return window.__toasts.includes("Preview is off for documents over 20 MB")'),
      `the toast says why there is no preview: ${JSON.stringify(await page('return window.__toasts'))}`,
      30_000,
    );
    assert.equal(await page('return document.querySelector(".preview-pane") === null'), true, 'no preview is drawn');
    assert.equal(await page('return document.querySelector(".panes").classList.contains("pane-editor")'), true, 'the editor has the room');
    assert.equal(await page('return !!document.querySelector(".dirty-indicator")'), false, 'opening changed nothing');
    assert.deepEqual(await page('return window.__errors'), []);
  });
});
