// Keys typed faster than a busy page takes them into a document in split
// view while other processes keep every core busy, then the editor's text and
// the saved file compared with the text that was typed. Shared by the
// end-to-end check (a few hundred keys) and the stress benchmark (thousands).
// The keys are real X key presses (xdotool) a few milliseconds apart, so they
// queue up behind whatever the page is doing; WebDriver's key actions wait for
// each key to be handled (about 10 keys a second here, 4 under this load) and
// never let them pile up.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { launch, eventually, selenium } from './harness.mjs';
import { programWindow, xdotool } from './xserver.mjs';
import { documentOf, firstParagraph } from './bench/docs.mjs';

const { Key } = selenium;

/**
 * `count` characters of words, spaces and punctuation. Nothing in it makes the
 * editor add text of its own (brackets, quotes, a slash, a line break), so the
 * expected text is the document with exactly these characters inserted.
 */
export function stressText(count) {
  const words = ['quiet', 'river', 'stone', 'ember', 'a', 'to', 'glass', 'nine', 'x', 'orbit', 'moss', 'tide'];
  const glue = [' ', ' ', ' ', ', ', '. ', ' - ', '; '];
  let text = '';
  for (let i = 0; text.length < count; i++) text += words[(i * 7) % words.length] + glue[i % glue.length] + (i % 13 === 0 ? `${i} ` : '');
  return text.slice(0, count);
}

/** Busy loops on every core but none of ours to wait for; returns their stopper. */
export function loadEveryCore(processes = availableParallelism()) {
  const loops = [];
  for (let i = 0; i < processes; i++) {
    loops.push(spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
  }
  return () => {
    for (const loop of loops) loop.kill('SIGKILL');
  };
}

// The editor's whole text, not only the lines it has drawn.
const editorText = `const content = document.querySelector('.cm-content');
  const view = content && content.cmTile && content.cmTile.root && content.cmTile.root.view;
  return view ? view.state.doc.toString() : null;`;

/** Where `actual` first differs from `expected`, with a little of each around it; null when equal. */
export function firstDifference(expected, actual) {
  if (expected === actual) return null;
  if (actual === null || actual === undefined) return 'no text at all';
  let at = 0;
  while (at < expected.length && at < actual.length && expected[at] === actual[at]) at++;
  const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 30), at + 30));
  return `at ${at} of ${expected.length} (got ${actual.length}): expected ${around(expected)}, got ${around(actual)}`;
}

/**
 * Opens a document of about `bytes` bytes, types `count` keys at the end of
 * its first paragraph, `keyDelayMs` apart, while every core is busy (unless
 * `load` is false), saves with Ctrl+S and reads the editor's text and the
 * file back. The document is named on the command line of a program started
 * for it, or, given a running `app`, handed to it by `open(file)`.
 * Returns { expected, editor, saved, clean, keysPerSecond, typingMs, caughtUpMs }
 * (`caughtUpMs`: from the first key sent until the editor held them all).
 */
export async function typeUnderLoad({ bytes, count, keyDelayMs = 5, load = true, settleMs = 300_000, app: running, open }) {
  const folder = mkdtempSync(join(tmpdir(), 'velloran-stress-'));
  const file = join(folder, `stress-${bytes}.md`);
  const original = documentOf(bytes);
  writeFileSync(file, original);
  const typed = stressText(count);
  const at = original.indexOf(firstParagraph) + firstParagraph.length;
  const expected = original.slice(0, at) + typed + original.slice(at);
  const app = running ?? (await launch([file]));
  const { driver } = app;
  let stopLoad = () => {};
  try {
    if (running) await open(file);
    const opened = await eventually(
      () =>
        driver.executeScript(
          'return document.querySelector(".toolbar-file .file-name")?.textContent === arguments[0] && !!document.querySelector(".preview-pane article p")',
          basename(file),
        ),
      120_000,
    );
    if (!opened) throw new Error(`the program did not open ${file} with its preview`);
    const line = await eventually(() =>
      driver.executeScript(
        'return [...document.querySelectorAll(".cm-line")].find((l) => l.textContent === arguments[0])',
        firstParagraph,
      ),
    );
    await line.click();
    await driver.actions().sendKeys(Key.END).perform();
    const { id: windowId } = await programWindow();

    if (load) stopLoad = loadEveryCore();
    const started = Date.now();
    for (let from = 0; from < typed.length; from += 200) {
      xdotool('windowfocus', '--sync', windowId);
      xdotool('type', '--delay', String(keyDelayMs), typed.slice(from, from + 200));
    }
    const typingMs = Date.now() - started;
    // Every key has arrived once the editor holds as many characters as expected.
    await eventually(async () => (await driver.executeScript(editorText))?.length >= expected.length, settleMs);
    const caughtUpMs = Date.now() - started;
    const editor = await driver.executeScript(editorText);

    await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    const read = () => readFileSync(file, 'utf8');
    await eventually(() => read() !== original, settleMs);
    // The unsaved mark goes once the saved text is the tab's text.
    const clean = await eventually(
      () => driver.executeScript('return document.querySelectorAll(".dirty-indicator").length === 0'),
      settleMs,
    );
    stopLoad();
    return { expected, editor, saved: read(), clean: Boolean(clean), keysPerSecond: (count * 1000) / typingMs, typingMs, caughtUpMs };
  } finally {
    stopLoad();
    if (!running) await app.quit();
    rmSync(folder, { recursive: true, force: true });
  }
}
