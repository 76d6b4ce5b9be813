// No key lost or reordered: real key presses sent faster than the page takes
// them into documents in split view while busy loops hold every core end up,
// in order, in the editor and in the file Ctrl+S writes. (The stress
// benchmark, e2e/bench/stress.mjs, does the same with thousands of keys.)
// Under that load the page takes about ten keys a second at 1 KB and one or
// two at 1 MB, hence the few keys.

import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { typeUnderLoad, firstDifference } from '../typingStress.mjs';
import { freshPage, openDocument } from './program.mjs';

describe('typing under load in split view', () => {
  for (const [name, bytes, count] of [['1 KB', 1024, 80], ['1 MB', 1024 * 1024, 25]]) {
    it(`keeps every key of a burst, in order, in a ${name} document and in its saved file`, { timeout: 240_000 }, async () => {
      const app = await freshPage();
      const run = await typeUnderLoad({ bytes, count, settleMs: 180_000, app, open: (file) => openDocument(app, file) });
      assert.equal(firstDifference(run.expected, run.editor), null, 'the editor holds every key in order');
      assert.equal(firstDifference(run.expected, run.saved), null, 'the saved file holds every key in order');
      assert.ok(run.clean, 'the saved tab shows no unsaved mark');
    });
  }
});
