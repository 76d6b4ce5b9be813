// The welcome and settings dialogs in the real program: the first start's
// welcome and its marker, making this build the default app for Markdown in
// a private XDG tree, the settings dialog by keyboard (real X key presses),
// a theme kept across runs, and spell checking that really underlines.
// Two first starts, one for each of the welcome's answers; the checks after
// the welcome run in the program it was answered in.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { binary, eventually, launch, selenium, settled } from './harness.mjs';
import { decodePng } from './png.mjs';

const { By, Key } = selenium;
const slow = { timeout: 120_000 };
// xdg-mime follows the desktop it believes it runs in; these keep it on the
// freedesktop files in the test's own tree whatever session runs the tests.
const noDesktopSession = {
  XDG_CURRENT_DESKTOP: undefined,
  DESKTOP_SESSION: undefined,
  KDE_FULL_SESSION: undefined,
  KDE_SESSION_VERSION: undefined,
  GNOME_DESKTOP_SESSION_ID: undefined,
};

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

function page(driver) {
  return {
    count: (selector) => driver.executeScript('return document.querySelectorAll(arguments[0]).length', selector),
    text: (selector) =>
      driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.textContent : null', selector),
    focused: () => driver.executeScript('return document.activeElement ? document.activeElement.className : ""'),
    click: (selector) => eventually(() => driver.findElement(By.css(selector)).click().then(() => true), 20_000),
  };
}

/** Waits until the workspace has mounted its editor. */
async function ready(app) {
  const shown = await eventually(async () => (await page(app.driver).count('.cm-content')) === 1, 30_000);
  assert.ok(shown, 'the editor came up');
}

const apps = [];
async function start(args, options) {
  const app = await launch(args, options);
  apps.push(app);
  return app;
}

after(async () => {
  for (const app of apps) await app.quit();
  for (const app of apps) rmSync(app.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
});

describe('a first start answered with Skip, and the next start', () => {
  let app;

  it('shows the welcome over the welcome document, and Skip writes the marker', slow, async () => {
    app = await start([], { firstRun: true });
    await ready(app);
    const shown = page(app.driver);
    assert.ok(await eventually(async () => (await shown.count('.modal-backdrop .modal')) === 1, 20_000), 'the welcome came up');
    assert.equal(await shown.text('.modal h2'), ' Welcome to Velloran Pro');
    assert.match(await shown.text('.cm-content'), /Welcome to Velloran Pro/);
    await shown.click('.modal-actions button:first-child');
    const marker = join(app.dir, 'data', 'com.velloran.pro', 'first-run-done');
    assert.ok(await eventually(() => existsSync(marker)), 'Skip wrote the first-run marker');
    assert.ok(await eventually(async () => (await shown.count('.modal')) === 0));
  });

  it('works the settings dialog from the keyboard alone', slow, async () => {
    const shown = page(app.driver);
    const window = xdotool('search', '--sync', '--onlyvisible', '--name', '^Velloran Pro$').split('\n')[0];
    // Into the editor, then real key presses from the X server.
    const inEditor = await eventually(async () => {
      xdotool('mousemove', '--window', window, '300', '400', 'click', '1');
      return (await shown.focused()).includes('cm-content');
    }, 20_000);
    assert.ok(inEditor, 'the editor has the focus');
    xdotool('key', '--clearmodifiers', 'ctrl+comma');
    assert.ok(await eventually(async () => (await shown.count('.settings-modal')) === 1), 'Ctrl+, opens the settings');
    assert.ok(await eventually(async () => (await shown.focused()).includes('settings-modal')), 'the dialog takes the focus');

    // Close, four sections, seven swatches, three cards, reset and Done: the 18th Tab is back on close.
    for (let i = 0; i < 18; i++) xdotool('key', 'Tab');
    assert.ok(await eventually(async () => (await shown.focused()) === 'settings-close'), 'Tab stays inside the dialog');
    // Back to the Sepia swatch (the seventh), chosen with Space.
    xdotool('key', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab');
    xdotool('key', 'space');
    assert.ok(await eventually(async () => (await app.driver.executeScript('return document.body.dataset.theme')) === 'sepia'));
    xdotool('key', 'Escape');
    assert.ok(await eventually(async () => (await shown.count('.settings-modal')) === 0), 'Escape closes it');
    assert.ok(await eventually(async () => (await shown.focused()).includes('cm-content')), 'the editor has the focus back');

    const settingsFile = join(app.dir, 'data', 'com.velloran.pro', 'settings.json');
    assert.ok(await eventually(() => existsSync(settingsFile) && readFileSync(settingsFile, 'utf8').includes('"sepia"')));
  });

  it('starts next time with the theme chosen and without the welcome', slow, async () => {
    const dir = app.dir;
    await app.quit();
    app = await start([], { dir });
    const theme = await eventually(async () => {
      const value = await app.driver.executeScript('return document.body.dataset.theme');
      return value === 'sepia' && value;
    }, 30_000);
    assert.equal(theme, 'sepia');
    await ready(app);
    // The page asks whether this is the first run as it starts, so its
    // question went before this one, and the welcome would be drawn by the
    // time this answer is.
    await settled(app.driver, 'first_run_check');
    assert.equal(await page(app.driver).count('.modal'), 0, 'no welcome after it was dealt with');
  });
});

describe('a first start answered with Set as default', () => {
  let app;

  it('makes this build the default app for Markdown in the private XDG tree', slow, async () => {
    app = await start([], { firstRun: true, env: noDesktopSession });
    await ready(app);
    const shown = page(app.driver);
    await shown.click('.modal-actions button.primary');
    const toast = await eventually(async () => {
      const text = await shown.text('.toast');
      return text && text !== '' ? text : undefined;
    }, 30_000);
    assert.equal(toast, 'Velloran Pro now opens ".md" files');
    assert.ok(await eventually(async () => (await shown.count('.modal')) === 0));

    const env = {
      ...process.env,
      HOME: join(app.dir, 'home'),
      XDG_DATA_HOME: join(app.dir, 'data'),
      XDG_CONFIG_HOME: join(app.dir, 'config'),
    };
    for (const name of Object.keys(noDesktopSession)) delete env[name];
    const answer = execFileSync('xdg-mime', ['query', 'default', 'text/markdown'], { env, encoding: 'utf8' }).trim();
    assert.equal(answer, 'velloran-pro.desktop');
    const entry = readFileSync(join(app.dir, 'data', 'applications', 'velloran-pro.desktop'), 'utf8');
    const program = realpathSync(binary);
    assert.ok(entry.split('\n').includes(`Exec=${program} %F`), `the entry starts this build:\n${entry}`);
    assert.match(entry, /^MimeType=text\/markdown;text\/x-markdown;$/m);
    assert.match(readFileSync(join(app.dir, 'config', 'mimeapps.list'), 'utf8'), /^text\/markdown=velloran-pro\.desktop$/m);
  });

  /** How many strongly red pixels the line shows on screen: the misspelling marks. */
  async function redPixels(driver, lineIndex) {
    // WebKit's element screenshots come out black, so the line is cut from the window's.
    const box = await driver.executeScript(
      `const line = document.querySelectorAll('.cm-content .cm-line')[arguments[0]];
       const r = line.getBoundingClientRect();
       return [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v * devicePixelRatio));`,
      lineIndex,
    );
    const png = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
    const [left, top, right, bottom] = box;
    let red = 0;
    for (let y = Math.max(top, 0); y < Math.min(bottom, png.height); y++) {
      for (let x = Math.max(left, 0); x < Math.min(right, png.width); x++) {
        const [r, g, b] = png.pixel(x, y);
        if (r > 150 && r > 2 * g && r > 2 * b) red++;
      }
    }
    return red;
  }

  it('underlines misspellings only while the switch is on', slow, async () => {
    const { driver } = app;
    const shown = page(driver);
    await shown.click('.cm-content');
    await driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).perform();
    // Line 0 typed with the switch off; the caret then waits two lines below.
    await driver.actions().sendKeys('Thiss sentense iz wrongg ', Key.ENTER, Key.ENTER).perform();
    await eventually(async () => (await shown.count('.cm-content .cm-line')) === 3);
    // The spelling checks of the typed words, had there been any, are answered and drawn.
    await settled(driver);
    assert.equal(await redPixels(driver, 0), 0, 'nothing is underlined with the switch off');

    await shown.click('button[aria-label="Settings"]');
    await shown.click('.settings-tabs button:nth-child(2)');
    await shown.click('.switch[aria-label="Spell check"]');
    assert.ok(await eventually(async () => (await shown.count('.switch.on[aria-label="Spell check"]')) === 1));
    await shown.click('.settings-footer button.primary');
    assert.ok(await eventually(async () => (await shown.focused()).includes('cm-content')));
    assert.equal(await driver.executeScript('return document.querySelector(".cm-content").spellcheck'), true);

    await driver.actions().sendKeys('Anothr sentense wiht errrors ', Key.ENTER).perform();
    const marked = await eventually(async () => (await redPixels(driver, 2)) > 0 && (await redPixels(driver, 2)), 15_000);
    assert.ok(marked > 0, 'the misspelled words on the line typed with the switch on are underlined');
  });
});
