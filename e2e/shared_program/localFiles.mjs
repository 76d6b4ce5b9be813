// Pictures and links from the document's folder in the real program: the
// host's picture route reads pictures only (never a FIFO, a device or a text
// named .png) off the UI thread, links to notes open them in tabs, and a
// picture pasted from the X clipboard is saved beside the note and linked.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync, rmSync, symlinkSync } from 'node:fs';
import { execFileSync, spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { encodePng } from '../png.mjs';
import { freshPage, openDocument } from './program.mjs';
import { programWindow } from '../xserver.mjs';

const slow = { timeout: 120_000 };

/** Each preview picture as "alt width title": width 0 when not drawn, -1 while loading. */
const pictures = (driver) =>
  driver.executeScript(`
    return [...document.querySelectorAll('.preview-pane article img')].map((img) =>
      [img.alt, img.complete ? img.naturalWidth : -1, img.getAttribute('title') ?? ''].join(' ').trim());
  `);

describe('local pictures and links in the real program', () => {
  const notes = mkdtempSync(join(tmpdir(), 'velloran e2e local-'));
  const assets = join(notes, 'assets');
  mkdirSync(assets);
  mkdirSync(join(notes, 'elsewhere'));
  writeFileSync(join(assets, 'pic one.png'), encodePng(3, 2));
  writeFileSync(join(notes, 'elsewhere', 'abs.png'), encodePng(5, 2));
  writeFileSync(join(assets, 'fake.png'), 'just text, named like a picture\n');
  execFileSync('mkfifo', [join(assets, 'pipe.png')]);
  symlinkSync('/dev/zero', join(assets, 'zero.png'));
  const note = join(notes, 'note.md');
  writeFileSync(
    note,
    [
      '# Note',
      '',
      '![rel](assets/pic%20one.png)',
      '',
      `![abs](${encodeURI(join(notes, 'elsewhere', 'abs.png'))})`,
      '',
      '![gone](assets/gone.png)',
      '',
      '![fake](assets/fake.png) ![pipe](assets/pipe.png) ![zero](assets/zero.png)',
      '',
      '[other](other.md#far-below) [missing](missing.md)',
      '',
    ].join('\n'),
  );
  writeFileSync(join(notes, 'other.md'), ['# Other', '', ...Array.from({ length: 120 }, (_, i) => `line ${i}`), '', '## Far Below', '', 'end'].join('\n'));

  after(() => rmSync(notes, { recursive: true, force: true }));

  it('shows pictures beside the note, refuses what is no picture, and shows a rewritten one anew', slow, async () => {
    const app = await freshPage();
    const { driver } = app;
    await openDocument(app, note);
    const expected = ['rel 3', 'abs 5', `gone 0 Not found: ${join(assets, 'gone.png')}`, 'fake 0', 'pipe 0', 'zero 0'];
    const shown = await eventually(async () => JSON.stringify(await pictures(driver)) === JSON.stringify(expected), 30_000);
    assert.ok(shown, `the pictures as expected: ${JSON.stringify(await pictures(driver))}`);

    // The route serves pictures only, whatever the page asks for.
    const statuses = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const ask = (path) => fetch('/local-image?path=' + encodeURIComponent(path)).then((r) => r.status, () => 'failed');
      Promise.all(arguments[0].map(ask)).then(done);
    `, ['/etc/passwd', join(assets, 'pipe.png'), join(assets, '..', 'note.md'), notes, join(assets, 'pic one.png')]);
    assert.deepEqual(statuses, [403, 403, 403, 403, 200]);

    // Rewritten on disk, the picture shows its new content when its block is drawn again.
    writeFileSync(join(assets, 'pic one.png'), encodePng(7, 2));
    const x = await programWindow();
    await driver.executeScript(`
      const line = [...document.querySelectorAll('.cm-content .cm-line')].find((l) => l.textContent.startsWith('![rel]'));
      const range = document.createRange();
      range.selectNodeContents(line);
      range.collapse(false);
      const selection = getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      document.querySelector('.cm-content').focus();
    `);
    await x.type(' edited');
    const redrawn = await eventually(async () => (await pictures(driver))[0] === 'rel 7', 20_000);
    assert.ok(redrawn, `the rewritten picture is shown: ${JSON.stringify(await pictures(driver))}`);
  });

  it('opens a linked note in a tab at its heading, and says when a target is missing', slow, async () => {
    const app = await freshPage();
    const { driver } = app;
    await openDocument(app, note);
    const link = (text) =>
      eventually(() => driver.executeScript(`return [...document.querySelectorAll('.preview-pane article a')].find((a) => a.textContent === arguments[0]) ?? null`, text), 20_000);
    const x = await programWindow();
    const clickLink = async (text) => {
      const rect = await driver.executeScript('const r = arguments[0].getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };', await link(text));
      await x.click(rect.x, rect.y);
    };

    await clickLink('other');
    const opened = await eventually(
      () => driver.executeScript(`return document.querySelector('.tab-bar .tab.active .tab-name')?.textContent === 'other.md' && document.querySelector('.cm-activeLine')?.textContent === '## Far Below'`),
      20_000,
    );
    assert.ok(opened, 'other.md is the active tab with its cursor on the heading');

    await driver.executeScript(`[...document.querySelectorAll('.tab-bar .tab')].find((t) => t.textContent.includes('note.md')).click()`);
    await clickLink('missing');
    const toast = await eventually(() => driver.executeScript(`return document.querySelector('.toast')?.textContent === arguments[0]`, `Not found: ${join(notes, 'missing.md')}`), 20_000);
    assert.ok(toast, 'the missing note is named in a toast');
  });

  it('saves a picture pasted from the X clipboard beside the note and links it as one undo step', slow, async () => {
    const folder = mkdtempSync(join(tmpdir(), 'velloran e2e paste-'));
    const pasted = join(folder, 'pasted.md');
    writeFileSync(pasted, '# Pasted\n\nbefore after\n');
    const picture = encodePng(4, 3);
    const source = join(folder, 'source.png');
    writeFileSync(source, picture);
    // In the foreground (-quiet), xclip serves the clipboard until it is killed below.
    const serving = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'image/png', '-i', source], { stdio: 'ignore' });
    let textServing;
    try {
      const offered = await eventually(() => {
        try {
          return execFileSync('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'], { encoding: 'utf8', timeout: 5_000 }).includes('image/png');
        } catch {
          return false;
        }
      }, 10_000);
      assert.ok(offered, 'xclip offers the picture on the clipboard');
      const app = await freshPage();
      const { driver } = app;
      await openDocument(app, pasted);
      const opened = await eventually(() => driver.executeScript(`return document.querySelector('.cm-content')?.textContent.includes('before after')`), 20_000);
      assert.ok(opened, 'the note is in the editor');
      await driver.executeScript(`
        const line = [...document.querySelectorAll('.cm-content .cm-line')].find((l) => l.textContent === 'before after');
        const range = document.createRange();
        range.setStart(line.firstChild, 'before '.length);
        range.collapse(true);
        const selection = getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        document.querySelector('.cm-content').focus();
      `);
      const x = await programWindow();
      await x.press('ctrl+v');

      const lineOf = () => driver.executeScript(`return [...document.querySelectorAll('.cm-content .cm-line')].map((l) => l.textContent).find((t) => t.startsWith('before')) ?? ''`);
      const linked = await eventually(async () => /^before !\[\]\(assets\/image-\d{8}-\d{6}\.png\)after$/.test(await lineOf()), 20_000);
      assert.ok(linked, `the picture is linked at the cursor: ${await lineOf()}`);
      const name = /assets\/(image-[^)]+)\)/.exec(await lineOf())[1];
      assert.deepEqual(readdirSync(join(folder, 'assets')), [name]);
      assert.deepEqual(readFileSync(join(folder, 'assets', name)), picture);

      await x.press('ctrl+z');
      const undone = await eventually(async () => (await lineOf()) === 'before after', 10_000);
      assert.ok(undone, `one undo takes the link out: ${await lineOf()}`);

      // Text on the clipboard still pastes as text, and asks for no picture.
      serving.kill();
      textServing = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i'], { stdio: ['pipe', 'ignore', 'ignore'] });
      textServing.stdin.end('plain ');
      const offersText = await eventually(() => {
        try {
          return execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8', timeout: 5_000 }) === 'plain ';
        } catch {
          return false;
        }
      }, 10_000);
      assert.ok(offersText, 'xclip offers the text on the clipboard');
      await x.press('ctrl+v');
      const pastedText = await eventually(async () => /^before (plain )+after$/.test(await lineOf()), 10_000);
      assert.ok(pastedText, `the text is pasted as text: ${await lineOf()}`);
      assert.deepEqual(readdirSync(join(folder, 'assets')), [name]);
    } finally {
      serving.kill();
      textServing?.kill();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
