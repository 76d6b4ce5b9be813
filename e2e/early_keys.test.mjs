// Keys typed the moment the window shows, while the document the program was
// started with is still being read and no editor exists, reach that document
// through real X key presses. Before, they went to the page's body and were lost.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, eventually } from './harness.mjs';
import { programWindow } from './xserver.mjs';
import { documentOf } from './bench/docs.mjs';

describe('keys typed while the program starts', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-early-'));
  let app;

  after(async () => {
    await app?.quit();
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
  });

  it('go to the start-up document once it is open', { timeout: 120_000 }, async () => {
    // Long enough that reading it and making its editor take a noticeable while.
    const file = join(dir, 'long.md');
    writeFileSync(file, documentOf(1024 * 1024));
    app = await launch([file]);
    const page = (script) => app.driver.executeScript(script);
    assert.ok(await eventually(() => page('return document.querySelector(".toolbar") !== null'), 30_000), 'the page is drawn');
    const x = await programWindow();
    await x.type('Early words ');
    const firstLine = () => page(`return document.querySelector('.cm-content .cm-line')?.textContent ?? ''`);
    const typed = await eventually(async () => (await firstLine()).startsWith('Early words # Benchmark'), 30_000);
    assert.ok(typed, `every early key is in the document: ${JSON.stringify(await firstLine())}`);
  });
});
