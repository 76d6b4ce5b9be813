// The real program's first frame: drawn in the stored theme and text size,
// never first in the defaults. The benchmark probe (VELLORAN_BENCH) notes how
// the first frame that drew any of the page looked.

import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { launch, eventually } from './harness.mjs';

const slow = { timeout: 60_000 };

const cases = [
  {
    stored: 'a dark theme and a large text size',
    file: JSON.stringify({ themeName: 'nord', editorFontSize: 21 }),
    look: { themeClass: 'theme-dark', theme: 'nord', editorFontSize: '21px' },
  },
  {
    stored: 'a light theme and a small text size',
    file: JSON.stringify({ themeName: 'solarized-light', editorFontSize: 13 }),
    look: { themeClass: 'theme-light', theme: 'solarized-light', editorFontSize: '13px' },
  },
  {
    stored: 'a file that is not JSON',
    file: '{"themeName": "sepia",',
    look: { themeClass: 'theme-dark', theme: 'tokyo-night', editorFontSize: '16px' },
  },
];

describe('the first frame', () => {
  for (const { stored, file, look } of cases) {
    it(`is drawn from ${stored}`, slow, async () => {
      let app;
      try {
        app = await launch([], { env: { VELLORAN_BENCH: '1' }, settings: file });
        const first = await eventually(
          () => app.driver.executeScript('return window.__velloranFirstFrame || null'),
          30_000,
        );
        assert.deepEqual({ ...first }, look);
      } finally {
        await app?.quit();
      }
    });
  }
});
