// Emoji in the real program: the welcome document's 💡 must draw as a colour
// picture in the editor and the preview, not as an empty box, which is what a
// machine without an emoji font shows. Each place's own font stack draws the
// emoji into a canvas, where a colour glyph leaves saturated pixels and a box
// or a monochrome outline leaves none.

import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { eventually } from '../harness.mjs';
import { freshPage } from './program.mjs';

const slow = { timeout: 90_000 };

/** Coloured pixels of `emoji` drawn in the font of the element holding it inside `selector`. */
function colouredPixels(selector, emoji) {
  const holder = document.querySelector(selector);
  if (!holder) return null;
  const walker = document.createTreeWalker(holder, NodeFilter.SHOW_TEXT);
  let parent = null;
  while (walker.nextNode()) {
    if (walker.currentNode.data.includes(emoji)) {
      parent = walker.currentNode.parentElement;
      break;
    }
  }
  if (!parent) return null;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 64;
  const context = canvas.getContext('2d');
  context.font = `40px ${getComputedStyle(parent).fontFamily}`;
  context.fillStyle = '#000';
  context.fillText(emoji, 4, 48);
  const pixels = context.getImageData(0, 0, 64, 64).data;
  let coloured = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    const [r, g, b, a] = pixels.slice(i, i + 4);
    if (a > 128 && Math.max(r, g, b) - Math.min(r, g, b) > 80) coloured++;
  }
  return coloured;
}

describe('emoji', () => {
  it('draw in colour in the editor and the preview', slow, async () => {
    const { driver } = await freshPage();
    for (const place of ['.cm-content', '.preview-pane']) {
      const coloured = await eventually(
        () => driver.executeScript(`return (${colouredPixels})(arguments[0], arguments[1])`, place, '💡'),
        20_000,
      );
      assert.ok(coloured > 50, `the 💡 in ${place} is drawn in colour (${coloured} coloured pixels)`);
    }
  });
});
