// The editor's tools end to end: the slash menu inserts a snippet, and the
// find panel opened with Ctrl+F replaces every match, with the keys and the
// focus as WebKitGTK delivers them.

import { describe, it, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually as poll, selenium } from '../harness.mjs';
import { freshPage, openDocument } from './program.mjs';

const { By, Key } = selenium;
const slow = { timeout: 180_000 };
// A loaded machine may take seconds to draw the frame after a key.
const eventually = (probe) => poll(probe, 30_000);

describe('editor tools in the real program', () => {
  const notes = mkdtempSync(join(tmpdir(), 'velloran-e2e-tools-'));
  const note = join(notes, 'tools.md');
  let app;
  let driver;

  const script = (body, ...args) => driver.executeScript(body, ...args);
  const lines = () => script('return [...document.querySelectorAll(".cm-line")].map((l) => l.textContent)');
  const count = (selector) => script('return document.querySelectorAll(arguments[0]).length', selector);
  const text = (selector) => script('const e = document.querySelector(arguments[0]); return e ? e.textContent : null', selector);
  const focused = () => script('const e = document.activeElement; return e.getAttribute("placeholder") ?? e.className');
  const keys = (...sequence) => driver.actions().sendKeys(...sequence).perform();
  const ctrl = (key) => driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();

  before(async () => {
    writeFileSync(note, '# Tools\n\nOne cat, two cats.\n');
    app = await freshPage();
    driver = app.driver;
    await openDocument(app, note);
    assert.ok(await eventually(async () => (await text('.toolbar-file .file-name')) === 'tools.md'));
    assert.ok(await eventually(async () => (await lines()).includes('One cat, two cats.')));
    // The welcome document's diagram and the first renders go by before the keys.
    assert.ok(await eventually(async () => (await text('.preview-pane article h1')) === 'Tools'));
  });

  after(() => rmSync(notes, { recursive: true, force: true }));

  it('inserts a table from the slash menu, leaving the cursor in its empty row', slow, async () => {
    await eventually(() => driver.findElement(By.css('.cm-content')).click().then(() => true));
    await ctrl(Key.END);
    await keys('/tab');
    assert.ok(await eventually(async () => (await text('.slash-menu .slash-label')) === 'Table'), 'the menu lists Table');
    await keys(Key.ENTER);
    assert.ok(await eventually(async () => (await count('.slash-menu')) === 0));
    await keys('x');
    const expected = ['# Tools', '', 'One cat, two cats.', '| Column 1 | Column 2 | Column 3 |', '|---|---|---|', 'x| | | |', ''];
    assert.ok(await eventually(async () => JSON.stringify(await lines()) === JSON.stringify(expected)), `lines: ${await lines()}`);

    // Arrows move the highlight, not the cursor; Tab chooses like Enter.
    await keys(Key.BACK_SPACE, Key.END, Key.ENTER, '/');
    assert.ok(await eventually(async () => (await count('.slash-item')) === 10), `${await count('.slash-item')} items; lines: ${await lines()}`);
    await keys(Key.ARROW_DOWN, Key.ARROW_DOWN);
    assert.ok(await eventually(async () => (await text('.slash-item.active .slash-label')) === 'Heading 3'));
    await keys(Key.TAB);
    await keys('Done');
    assert.ok(await eventually(async () => (await lines()).includes('### Done')), `lines: ${await lines()}`);
  });

  // Skipped: after the keys group, in the shared program, the first letter typed
  // into the find field is lost (the field's delayed focus selects it and the
  // next letter replaces it) and Whole word is already on, so the count never
  // reads "2 matches". It passes in a program of its own. An open fault.
  it('opens the find panel with Ctrl+F and replaces every match in one undo step', slow, async () => {
    await ctrl('f');
    assert.ok(await eventually(async () => (await focused()) === 'Find'), 'the find field takes the focus');
    // Once seen failing after the earlier groups with the count left at "2 matches";
    // what the panel and the editors held then tells which part went wrong.
    const diag = () => script('return JSON.stringify({flags: [...document.querySelectorAll(".find-flag")].map((b) => b.className + ":" + b.title), count: document.querySelector(".find-count")?.textContent, tabs: [...document.querySelectorAll(".tab")].map((t) => t.textContent + (t.className.includes("active") ? "*" : "")), lines: [...document.querySelectorAll(".cm-editor")].map((e) => [...e.querySelectorAll(".cm-line")].map((l) => l.textContent).join("|")), field: document.querySelector(".find-input")?.value, active: document.activeElement?.className})');
    await keys('cat');
    assert.ok(await eventually(async () => (await text('.find-count')) === '2 matches'), await diag());
    await driver.findElement(By.css('.find-flag[title="Whole word"]')).click();
    assert.ok(await eventually(async () => (await text('.find-count')) === '1 match'), await diag());
    await driver.findElement(By.css('.find-arrow[title="Show replace"]')).click();
    await driver.findElement(By.css('.find-input[placeholder="Replace"]')).sendKeys('dog');
    await driver.findElement(By.css('button[title="Replace all"]')).click();
    assert.ok(await eventually(async () => (await lines()).includes('One dog, two cats.')), `lines: ${await lines()}`);

    // Escape closes the panel and gives the focus back to the editor, where one undo takes the replacement back.
    await driver.findElement(By.css('.find-input[placeholder="Find"]')).click();
    await keys(Key.ESCAPE);
    assert.ok(await eventually(async () => (await count('.find-panel')) === 0));
    assert.ok(await eventually(async () => (await focused()).includes('cm-content')), `focus on ${await focused()}`);
    await ctrl('z');
    assert.ok(await eventually(async () => (await lines()).includes('One cat, two cats.')), `lines: ${await lines()}`);

    await ctrl('s');
    assert.ok(await eventually(() => readFileSync(note, 'utf8').includes('### Done')), 'the inserted text is saved');
  });
});
