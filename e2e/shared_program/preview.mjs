// The preview end to end: a long document opened while another is shown never
// shows the other's content, frame by frame in WebKitGTK.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually } from '../harness.mjs';
import { freshPage, openDocument } from './program.mjs';

const slow = { timeout: 120_000 };

describe('the preview of a newly opened document in the real program', () => {
  const notes = mkdtempSync(join(tmpdir(), 'velloran-e2e-preview-'));

  after(() => rmSync(notes, { recursive: true, force: true }));

  it('never shows the previous document, while the long one renders', slow, async () => {
    const short = join(notes, 'short.md');
    const long = join(notes, 'long.md');
    writeFileSync(short, '# Alpha\n\nalphaword is only here.\n');
    // About 300 KB: its start is rendered first, the whole takes a while longer.
    writeFileSync(long, Array.from({ length: 5000 }, (_, i) => `## Part ${i}\n\nParagraph ${i} of the long document, with *some* words.\n`).join('\n'));
    const app = await freshPage();
    const { driver } = app;
    await openDocument(app, short);
    const shown = await eventually(
      () => driver.executeScript('return document.querySelector(".preview-pane article h1")?.textContent === "Alpha"'),
      30_000,
    );
    assert.ok(shown, 'the first document is in the preview');

    // Frame by frame from the open on: the file the toolbar names, and what the article holds.
    await driver.executeScript(`
      const frames = (window.__frames = []);
      let after = 0;
      const tick = () => {
        const name = document.querySelector('.toolbar-file .file-name')?.textContent ?? '';
        const text = document.querySelector('.preview-pane article')?.textContent ?? '';
        frames.push(name + ':' + (text.includes('alphaword') ? 'alpha' : text.includes('Part 0') ? 'long' : 'empty'));
        if (text.includes('Part 0')) after++;
        if (after < 20) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      window.__velloranEvents.dispatch('file://open-external', arguments[0]);
    `, long);
    const frames = () => driver.executeScript('return window.__frames');
    const done = await eventually(async () => (await frames()).filter((f) => f === 'long.md:long').length >= 20, 90_000);
    assert.ok(done, `the long document came into the preview: ${(await frames()).slice(-3)}`);
    assert.deepEqual((await frames()).filter((f) => f === 'long.md:alpha'), []);
  });
});
