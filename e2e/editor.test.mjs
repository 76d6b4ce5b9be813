// The editor end to end: a document named on the command line opens in its
// tab, is edited and saved with Ctrl+S to the disk, and a theme chosen in one
// run is the theme of the next; a CRLF document, opened in that next run,
// keeps its line endings.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, eventually, selenium } from './harness.mjs';

const { By, Key } = selenium;
const slow = { timeout: 90_000 };

describe('editing a document in the real program', () => {
  const notes = mkdtempSync(join(tmpdir(), 'velloran-e2e-edit-'));
  const note = join(notes, 'journal.md');
  let app;

  after(async () => {
    await app?.quit();
    rmSync(notes, { recursive: true, force: true });
  });

  it('opens the file in a tab, saves typed text with Ctrl+S and keeps the theme for the next run', slow, async () => {
    writeFileSync(note, '# Journal\n\nFirst line.\n');
    app = await launch([note]);
    const { driver } = app;

    const count = (selector) =>
      driver.executeScript('return document.querySelectorAll(arguments[0]).length', selector);
    const text = (selector) =>
      driver.executeScript(`const e = document.querySelector(arguments[0]); return e ? e.textContent : ''`, selector);
    const title = await eventually(async () => (await text('.toolbar-file .file-name')) === 'journal.md', 20_000);
    assert.ok(title, 'the document named on the command line opens in the active tab');
    assert.ok(await eventually(async () => (await text('.cm-content')).includes('First line.')));

    await eventually(() => driver.findElement(By.css('.cm-content')).click().then(() => true));
    await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
    await driver.actions().sendKeys('Typed through WebDriver.').perform();
    await eventually(async () => (await count('.dirty-indicator')) === 1);
    await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();

    const saved = await eventually(() => readFileSync(note, 'utf8').includes('Typed through WebDriver.'), 10_000);
    assert.ok(saved, `the file on disk was: ${readFileSync(note, 'utf8')}`);
    assert.equal(readFileSync(note, 'utf8'), '# Journal\n\nFirst line.\nTyped through WebDriver.');
    await eventually(async () => (await count('.dirty-indicator')) === 0);

    // The default theme is dark; the toggle picks the first light one and stores it.
    await eventually(() => driver.findElement(By.css('button[aria-label="Toggle theme"]')).click().then(() => true));
    const settingsFile = join(app.dir, 'data', 'com.velloran.pro', 'settings.json');
    await eventually(() => existsSync(settingsFile) && readFileSync(settingsFile, 'utf8').includes('"github-light"'));

    const dir = app.dir;
    await app.quit();
    app = await launch([], { dir });
    const theme = await eventually(async () => {
      const value = await app.driver.executeScript('return document.body.dataset.theme');
      return value === 'github-light' && value;
    }, 20_000);
    assert.equal(theme, 'github-light');
  });

  it('keeps a CRLF document\'s line endings through an undo and the host\'s save', slow, async () => {
    const crlf = join(notes, 'windows.md');
    writeFileSync(crlf, '# Windows\r\n\r\nFirst line.\r\n');
    // Opened the way the host hands over a document opened from outside; an
    // event sent before the page listens is lost. The stored theme is there
    // from the page's first frame, before it listens; the editor comes in a
    // later render, after the page's listeners are in place.
    const { driver } = app;
    assert.ok(await eventually(() => driver.executeScript('return document.querySelector(".cm-content") !== null'), 20_000));
    await driver.executeScript("window.__velloranEvents.dispatch('file://open-external', arguments[0])", crlf);
    const dirty = () => driver.executeScript('return document.querySelectorAll(".dirty-indicator").length');
    const opened = () => driver.executeScript('return document.querySelector(".toolbar-file .file-name")?.textContent');
    assert.ok(await eventually(async () => (await opened()) === 'windows.md', 20_000));
    assert.ok(
      await eventually(async () => (await driver.executeScript('return document.querySelector(".cm-content")?.textContent ?? ""')).includes('First line.'), 20_000),
    );
    await eventually(() => driver.findElement(By.css('.cm-content')).click().then(() => true));
    await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
    await driver.actions().sendKeys('x').perform();
    await eventually(async () => (await dirty()) === 1);
    await driver.actions().keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
    assert.ok(await eventually(async () => (await dirty()) === 0), 'undoing the only edit leaves the document clean');

    await driver.actions().sendKeys('Second line.', Key.ENTER, 'Third').perform();
    await eventually(async () => (await dirty()) === 1);
    await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    await eventually(async () => (await dirty()) === 0, 10_000);
    assert.equal(readFileSync(crlf, 'utf8'), '# Windows\r\n\r\nFirst line.\r\nSecond line.\r\nThird');
  });
});
