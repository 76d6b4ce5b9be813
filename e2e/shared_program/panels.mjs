// The side panes in the real program: the vault lists, narrows, searches and
// opens files of a folder remembered by the host, which another process told
// it of before the page loaded; Copy for LLM puts the document on the X
// clipboard, read back with xclip; with all four panes open, WebKitGTK's own
// layout leaves the editor a readable column, and the settings' drop-down is
// painted in the theme rather than the toolkit's grey.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { eventually, binary, selenium } from '../harness.mjs';
import { decodePng } from '../png.mjs';
import { sharedProgram, freshPage } from './program.mjs';

const { By, Key } = selenium;
const slow = { timeout: 120_000 };

function requireTool(tool, pkg) {
  try {
    execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
  } catch {
    throw new Error(`${tool} is missing: install the Debian package ${pkg} (scripts/bootstrap.sh does)`);
  }
}

const script = (driver, body, ...args) => driver.executeScript(body, ...args);
const texts = (driver, selector) =>
  script(driver, 'return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', selector);
const click = (driver, selector) => eventually(() => driver.findElement(By.css(selector)).click().then(() => true), 20_000);

describe('side panes in the real program', () => {
  let dir;
  let app;

  before(() => {
    requireTool('xclip', 'xclip');
    dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-panes-'));
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  it('lists the remembered vault, narrows it, searches it and opens a hit', slow, async () => {
    const vault = join(dir, 'Notes');
    mkdirSync(join(vault, 'projects', '.git'), { recursive: true });
    mkdirSync(join(vault, 'node_modules'));
    writeFileSync(join(vault, 'Inbox.md'), '# Inbox\n');
    writeFileSync(join(vault, 'projects', 'Roadmap.md'), '# Roadmap\n\nShip the quokka release.\n');
    writeFileSync(join(vault, 'projects', 'readme.txt'), 'quokka\n');
    writeFileSync(join(vault, 'projects', '.git', 'hidden.md'), 'quokka\n');
    writeFileSync(join(vault, 'node_modules', 'dep.md'), 'quokka\n');
    // The host remembers the folder in the program's data folder.
    const programDir = (await sharedProgram()).dir;
    const remembered = execFileSync(join(dirname(binary), 'host-invoke'), ['set_vault_root', JSON.stringify({ root: vault })], {
      env: {
        ...process.env,
        HOME: join(programDir, 'home'),
        XDG_DATA_HOME: join(programDir, 'data'),
        XDG_CONFIG_HOME: join(programDir, 'config'),
      },
      encoding: 'utf8',
    });
    assert.equal(remembered.trim(), '{"ok":null}');

    app = await freshPage();
    const { driver } = app;
    await click(driver, '.toolbar [aria-label="Vault"]');
    const listed = await eventually(async () => (await texts(driver, '.vault-file-name')).length === 2, 30_000);
    assert.ok(listed, 'the vault lists its two Markdown files');
    assert.deepEqual(await texts(driver, '.vault-file-name'), ['Inbox.md', 'Roadmap.md']);
    assert.equal(await script(driver, 'return document.querySelector(".vault-root").title'), vault);

    const input = await driver.findElement(By.css('.vault-search input'));
    await input.click();
    await input.sendKeys('road');
    assert.ok(await eventually(async () => (await texts(driver, '.vault-file-name')).join() === 'Roadmap.md'));

    await click(driver, '.vault-search-clear');
    assert.ok(await eventually(async () => (await texts(driver, '.vault-file-name')).length === 2));
    await input.sendKeys('quokka', Key.ENTER);
    const snippet = await eventually(async () => (await texts(driver, '.vault-result-snippet')).join('|'), 30_000);
    assert.equal(snippet, 'L3: Ship the quokka release.');
    await click(driver, '.vault-results button');
    const opened = await eventually(async () => (await texts(driver, '.toolbar-file .file-name'))[0] === 'Roadmap.md', 20_000);
    assert.ok(opened, 'the hit opens its file in a tab');
    assert.ok(await eventually(async () => (await texts(driver, '.cm-line')).includes('Ship the quokka release.')));
  });

  it('copies the document to the system clipboard with Copy for LLM', slow, async () => {
    const { driver } = app;
    const expected = '# Roadmap\n\nShip the quokka release.\n';
    await click(driver, '.toolbar [aria-label="AI tools"]');
    await click(driver, '.ai-copy-btn');
    const pasted = await eventually(() => {
      try {
        return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', timeout: 5000 });
      } catch {
        return '';
      }
    }, 10_000);
    assert.equal(pasted, expected);
  });

  it('keeps the editor readable beside all four panes, the preview giving way', slow, async () => {
    const { driver } = await freshPage();
    for (const [label, selector] of [['Sidebar', 'aside.sidebar'], ['Vault', '.vault-pane'], ['Outline', '.outline-pane'], ['AI tools', '.ai-pane']]) {
      // An earlier check may have stored a pane as open at startup.
      if (!(await script(driver, 'return document.querySelector(arguments[0]) !== null', selector))) await click(driver, `.toolbar [aria-label="${label}"]`);
      assert.ok(await eventually(() => script(driver, 'return document.querySelector(arguments[0]) !== null', selector)), `${label} opens`);
    }
    const layout = await script(
      driver,
      `const content = document.querySelector('.cm-content');
       const style = getComputedStyle(content);
       const context = document.createElement('canvas').getContext('2d');
       context.font = style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
       const row = document.querySelector('.workspace');
       return {
         window: innerWidth,
         column: content.getBoundingClientRect().width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
         forty: context.measureText('The quick brown fox jumps over the lazy d').width,
         previews: document.querySelectorAll('.preview-pane').length,
         overflow: row.scrollWidth - row.clientWidth,
         panes: ['aside.sidebar', '.vault-pane', '.outline-pane', '.ai-pane'].map((s) => document.querySelector(s).getBoundingClientRect().width),
       };`,
    );
    const report = JSON.stringify(layout);
    assert.equal(layout.window, 1440, report);
    assert.ok(layout.column >= layout.forty, `forty characters fit on an editor line: ${report}`);
    assert.equal(layout.previews, 0, report);
    assert.equal(layout.overflow, 0, report);
    for (const width of layout.panes) assert.ok(width >= 200, report);

    await click(driver, '.toolbar [aria-label="Settings"]');
    await click(driver, '.settings-tabs button:nth-child(2)');
    const select = await eventually(() =>
      script(
        driver,
        `const select = document.querySelector('select[aria-label="Editor font"]');
         // The dialog fades in: until it is done, its colours are mixed with the page's.
         if (!select || document.getAnimations().some((a) => a.playState === 'running')) return null;
         const probe = document.createElement('div');
         probe.style.background = 'var(--bg)';
         select.parentElement.append(probe);
         const bg = getComputedStyle(probe).backgroundColor.match(/\\d+/g).slice(0, 3).map(Number);
         probe.remove();
         const r = select.getBoundingClientRect();
         return { bg, box: [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v * devicePixelRatio)) };`,
      ),
    );
    const [left, top, right, bottom] = select.box;
    // Inside the border, over the text and the arrow as well: the fill is the commonest colour.
    const fillNow = async () => {
      const png = decodePng(Buffer.from(await driver.takeScreenshot(), 'base64'));
      const counts = new Map();
      for (let y = top + 4; y < bottom - 4; y++) {
        for (let x = left + 4; x < right - 4; x++) {
          const colour = png.pixel(x, y).join(',');
          counts.set(colour, (counts.get(colour) ?? 0) + 1);
        }
      }
      return [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
    };
    const distanceOf = (fill) => fill.reduce((sum, v, i) => sum + Math.abs(v - select.bg[i]), 0);
    // The last frame of the fade may reach the screen a little after the
    // animation reports itself done, so the pixels are read until they settle.
    let fill = await fillNow();
    await eventually(async () => distanceOf((fill = await fillNow())) <= 6, 5_000);
    assert.ok(distanceOf(fill) <= 6, `the drop-down is filled with ${fill}, the theme's background is ${select.bg}`);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
  });
});
