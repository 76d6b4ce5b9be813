// At GDK_SCALE=2 (a high-density screen) the window is drawn at twice its
// size in device pixels and the page with it, sharp: the page sees a device
// pixel ratio of 2, a line half a CSS pixel wide is one device pixel on
// screen, and the toolbar's icons are vector drawings.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, eventually } from './harness.mjs';
import { decodePng } from './png.mjs';
import { findWindow, xdotool } from './xserver.mjs';

const slow = { timeout: 120_000 };

describe('at GDK_SCALE=2', () => {
  let app;
  after(async () => {
    await app?.quit();
  });

  it('draws the window and the page at twice the size, sharp', slow, async () => {
    app = await launch([], { env: { GDK_SCALE: '2' } });
    const { driver } = app;
    assert.ok(await eventually(() => driver.executeScript('return document.querySelector(".cm-content") !== null'), 60_000));
    const page = await driver.executeScript(`
      return {
        ratio: window.devicePixelRatio,
        width: window.innerWidth,
        height: window.innerHeight,
        svgIcons: document.querySelectorAll('.toolbar button svg').length,
        bitmapIcons: document.querySelectorAll('.toolbar img, .toolbar canvas').length,
      };`);
    assert.equal(page.ratio, 2);
    assert.ok(page.svgIcons > 0 && page.bitmapIcons === 0, JSON.stringify(page));

    const geometry = xdotool('getwindowgeometry', await findWindow('Velloran Pro'));
    const [, width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry).map(Number);
    assert.deepEqual([width, height], [page.width * 2, page.height * 2], geometry);

    // White ground, and a black line half a CSS pixel wide on a half pixel:
    // drawn for the device, it fills exactly one device column.
    await driver.executeScript(`
      const ground = document.createElement('div');
      ground.style.cssText = 'position:fixed;left:80px;top:200px;width:40px;height:40px;background:#fff;z-index:99999';
      const line = document.createElement('div');
      line.style.cssText = 'position:absolute;left:20.5px;top:0;width:0.5px;height:40px;background:#000';
      ground.append(line);
      document.body.append(ground);`);
    const shot = await eventually(async () => {
      const png = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
      return png.pixel(2 * 100 + 1, 2 * 220)[0] < 40 && png;
    }, 10_000);
    assert.ok(shot, 'the line is drawn');
    assert.deepEqual([shot.width, shot.height], [page.width * 2, page.height * 2]);
    const row = [199, 200, 201, 202, 203].map((x) => shot.pixel(x, 2 * 220)[0]);
    assert.ok(row[2] < 40 && [row[0], row[1], row[3], row[4]].every((v) => v > 215), `device columns 199-203: ${row}`);
  });
});
