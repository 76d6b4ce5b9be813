// The program as a desktop application: every document named at a start
// opens, a later start hands its documents to the window already open (over
// a private session bus), the desktop's recent files list what was opened,
// and a plain start after a normal close opens the last session again.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { binary, launch, eventually } from './harness.mjs';
import { programWindow } from './xserver.mjs';
import { startBus } from './sessionBus.mjs';

const slow = { timeout: 120_000 };
const dataFolder = (app) => join(app.dir, 'data', 'com.velloran.pro');
// The accessibility bridge would have the bus start its services for every
// program; nothing here needs them.
const onBus = (address) => ({ DBUS_SESSION_BUS_ADDRESS: address, NO_AT_BRIDGE: '1' });

/** Starts the program the way a file manager or a shell would, beside the one under test. */
function startAgain(app, bus, args, input) {
  const env = {
    ...process.env,
    HOME: join(app.dir, 'home'),
    XDG_DATA_HOME: join(app.dir, 'data'),
    XDG_CONFIG_HOME: join(app.dir, 'config'),
    XDG_CACHE_HOME: join(app.dir, 'cache'),
    ...onBus(bus),
  };
  return spawnSync(binary, args, { env, cwd: app.dir, input, encoding: 'utf8', timeout: 20_000 });
}

describe('a desktop application', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'velloran-e2e-desktop-'));
  const file = (name) => join(scratch, name);
  const bus = startBus();
  let address;
  let app;

  before(async () => {
    address = await bus.address;
    writeFileSync(file('a.md'), '# A\n');
    writeFileSync(file('b.md'), Array.from({ length: 300 }, (_, i) => `line ${i + 1}`).join('\n') + '\n');
    writeFileSync(file('c.md'), '# C\n');
    writeFileSync(file('d.md'), '# D\n');
    writeFileSync(file('e.md'), '# E\n');
  });

  after(async () => {
    await app?.quit();
    await app?.waitForExit();
    bus.stop();
    if (app) rmSync(app.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
    rmSync(scratch, { recursive: true, force: true });
  });

  const inPage = (script, ...args) => app.driver.executeScript(script, ...args);
  const tabs = () => inPage(`return [...document.querySelectorAll('.tab')].map((t) => t.title)`);
  const activeTab = () => inPage(`const t = document.querySelector('.tab.active'); return t && t.title`);
  const toast = () => inPage(`const t = document.querySelector('.toast'); return t ? t.textContent : ''`);
  const tabsAre = async (expected, active) => {
    const settled = await eventually(
      async () => JSON.stringify(await tabs()) === JSON.stringify(expected) && (await activeTab()) === active,
      30_000,
    );
    assert.ok(settled, `tabs ${JSON.stringify(await tabs())}, shown ${await activeTab()}`);
  };
  const clickTab = (path) =>
    inPage(`[...document.querySelectorAll('.tab')].find((t) => t.title === arguments[0]).click()`, path);
  // The first line of the editor in view, and the status bar's cursor.
  const editorPlace = () =>
    inPage(`
      const scroller = document.querySelector('.cm-scroller');
      if (!scroller) return null;
      const top = scroller.getBoundingClientRect().top;
      const line = [...document.querySelectorAll('.cm-line')].find((l) => l.getBoundingClientRect().bottom > top + 1);
      const cursor = document.querySelector('.statusbar-cursor');
      return { top: line ? line.textContent : null, cursor: cursor ? cursor.textContent : null };
    `);

  it('opens every document named on the command line, in order, the last one shown', slow, async () => {
    app = await launch([file('a.md'), file('notes.txt'), file('b.md'), file('c.md')], {
      env: onBus(address),
    });
    await tabsAre(['Unsaved document', file('a.md'), file('b.md'), file('c.md')], file('c.md'));
  });

  it('hands a later start’s documents to the running window, which comes to the front', slow, async () => {
    execFileSync(resolve(import.meta.dirname, 'x_focus.py'), ['clear']);
    const window = await programWindow();
    execFileSync(resolve(import.meta.dirname, 'x_focus.py'), ['clear']);
    const started = Date.now();
    // One already open (switched to), one new, relative to the later start's folder.
    const later = startAgain(app, address, [file('d.md'), join('..', basename(scratch), 'b.md')]);
    assert.equal(later.status, 0, later.stderr);
    assert.ok(Date.now() - started < 15_000);
    await tabsAre(['Unsaved document', file('a.md'), file('b.md'), file('c.md'), file('d.md')], file('b.md'));
    const focused = await eventually(
      () => execFileSync(resolve(import.meta.dirname, 'x_focus.py'), ['show'], { encoding: 'utf8' }).trim() === window.id,
      10_000,
    );
    assert.ok(focused, 'the window has the keyboard again');

    const piped = startAgain(app, address, ['-'], '# Piped to a later start\n');
    assert.equal(piped.status, 0, piped.stderr);
    await tabsAre(
      ['Unsaved document', file('a.md'), file('b.md'), file('c.md'), file('d.md'), 'Unsaved document'],
      'Unsaved document',
    );
    const shown = () => inPage(`const c = document.querySelector('.cm-content'); return c && c.textContent`);
    assert.ok(await eventually(async () => (await shown()) === '# Piped to a later start', 10_000), await shown());
  });

  it('lists what was opened and saved in the desktop’s recent files, as Markdown opened by this program', slow, async () => {
    const recent = join(app.dir, 'data', 'recently-used.xbel');
    const listed = await eventually(() => {
      if (!existsSync(recent)) return false;
      const xbel = readFileSync(recent, 'utf8');
      return ['a.md', 'b.md', 'c.md', 'd.md'].every((name) => xbel.includes(`href="file://${file(name)}"`)) && xbel;
    }, 20_000);
    assert.ok(listed, 'every opened document is in recently-used.xbel');
    for (const bookmark of listed.split('<bookmark ').slice(1)) {
      assert.match(bookmark, /<mime:mime-type type="text\/markdown"\/>/);
      assert.match(bookmark, /<bookmark:application name="Velloran Pro" exec="&apos;velloran-pro %f&apos;"/);
    }
  });

  it('opens the last session again after a normal close, without the welcome, and the named documents after it', slow, async () => {
    // In b.md: the cursor at the end, the view scrolled down with it.
    await clickTab(file('b.md'));
    const window = await programWindow();
    await eventually(async () => (await editorPlace())?.cursor === 'Ln 1, Col 1', 10_000);
    await window.press('ctrl+End');
    const left = await eventually(async () => {
      const place = await editorPlace();
      return place?.cursor === 'Ln 301, Col 1' && place.top !== 'line 1' && place;
    }, 10_000);
    assert.ok(left, `the editor shows ${JSON.stringify(await editorPlace())}`);

    execFileSync(resolve(import.meta.dirname, 'close_window.py'), ['Velloran Pro']);
    assert.equal(await app.waitForExit(20_000), 0);
    await app.quit();
    assert.ok(existsSync(join(dataFolder(app), 'session.json')));
    const saved = readFileSync(join(dataFolder(app), 'session.json'), 'utf8');
    rmSync(file('c.md'));

    app = await launch([file('e.md')], { dir: app.dir, env: onBus(address) });
    // Looked for first: the toast goes again after a few seconds.
    assert.equal(await eventually(toast, 30_000), '1 document from last time could not be opened');
    await tabsAre([file('a.md'), file('b.md'), file('d.md'), file('e.md')], file('e.md'));

    await clickTab(file('b.md'));
    const back = await eventually(async () => {
      const place = await editorPlace();
      return place?.cursor === left.cursor && place.top === left.top && place;
    }, 10_000);
    assert.ok(back, `b.md came back at ${JSON.stringify(await editorPlace())}, left at ${JSON.stringify(left)}, kept as ${saved}`);
  });

  it('shows the tab that was shown at the close, and no welcome', slow, async () => {
    execFileSync(resolve(import.meta.dirname, 'close_window.py'), ['Velloran Pro']);
    assert.equal(await app.waitForExit(20_000), 0);
    await app.quit();

    app = await launch([], { dir: app.dir, env: onBus(address) });
    await tabsAre([file('a.md'), file('b.md'), file('d.md'), file('e.md')], file('b.md'));
    assert.equal(await toast(), '');
  });
});
