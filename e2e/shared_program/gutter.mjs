// The editor's line numbers end to end: after a far jump in a long document
// WebKitGTK must paint them with the text, which the DOM alone cannot show, so
// the check reads the pixels of a screenshot.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { decodePng } from '../png.mjs';
import { freshPage, openDocument } from './program.mjs';

const slow = { timeout: 180_000 };

describe('line numbers in the real program', () => {
  const notes = mkdtempSync(join(tmpdir(), 'velloran-e2e-gutter-'));

  after(() => rmSync(notes, { recursive: true, force: true }));

  it('are painted at once after a far jump in a 1 MB document', slow, async () => {
    const file = join(notes, 'long.md');
    let text = '';
    for (let i = 0; text.length < 1_000_000; i++) text += `## Section ${i}\n\nSome prose for section ${i}.\n\n- one\n- two\n\n`;
    writeFileSync(file, text);
    const app = await freshPage();
    const { driver } = app;
    await openDocument(app, file);
    await driver.manage().setTimeouts({ script: 120_000 });
    assert.ok(
      await eventually(() => driver.executeScript('return document.querySelector(".cm-content")?.textContent?.includes("Section 0") ?? false'), 60_000),
    );

    // Jump far down, then wait for the frame after the one that drew the text.
    const column = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const scroller = document.querySelector('.cm-scroller');
      scroller.scrollTop = scroller.scrollHeight * 0.7;
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const numbers = document.querySelector('.cm-lineNumbers').getBoundingClientRect();
        const view = scroller.getBoundingClientRect();
        const shown = [...document.querySelectorAll('.cm-lineNumbers .cm-gutterElement')]
          .filter((el) => { const r = el.getBoundingClientRect(); return r.height > 0 && r.bottom > view.top && r.top < view.bottom; }).length;
        done({ left: numbers.left, right: numbers.right, top: view.top, bottom: view.bottom, shown, scale: devicePixelRatio });
      }));
    `);
    assert.ok(column.shown > 10, `the numbers of the lines in view are in the page: ${JSON.stringify(column)}`);

    const png = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
    const s = column.scale;
    const counts = new Map();
    const colours = [];
    for (let y = Math.ceil((column.top + 8) * s); y < Math.floor((column.bottom - 8) * s) && y < png.height; y++) {
      for (let x = Math.ceil((column.left + 2) * s); x < Math.floor((column.right - 2) * s); x++) {
        const colour = png.pixel(x, y).join(',');
        colours.push(colour);
        counts.set(colour, (counts.get(colour) ?? 0) + 1);
      }
    }
    const background = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
    const inked = colours.filter((c) => c.split(',').reduce((sum, v, i) => sum + Math.abs(Number(v) - background[i]), 0) > 60).length;
    // Some thirty numbers of five digits leave far more than this; an unpainted column leaves none.
    assert.ok(inked > 300, `the line-number column shows ${inked} inked pixels`);
  });
});
