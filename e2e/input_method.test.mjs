// Text typed through a real input method: IBus with its Japanese engine
// (Anthy) on the test's own session bus, keys pressed through the X server.
// Romaji "aiu" composes to あいう and Return commits it; "kanji" and Space
// convert, which opens the engine's candidate window at the caret.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, eventually } from './harness.mjs';
import { programWindow, xdotool } from './xserver.mjs';
import { startBus } from './sessionBus.mjs';

const slow = { timeout: 120_000 };

describe('typing through an input method', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'velloran-e2e-ime-'));
  const note = join(scratch, 'note.md');
  const bus = startBus();
  const ibusAddress = `unix:path=${join(scratch, 'ibus-socket')}`;
  let ibusEnv;
  let ibus;
  let app;
  let window;

  const inPage = (script, ...args) => app.driver.executeScript(script, ...args);
  const ibusCommand = (...args) => {
    try {
      return execFileSync('ibus', args, { env: ibusEnv, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
    } catch {
      return '';
    }
  };
  const compose = (romaji) => xdotool('type', '--delay', '60', romaji);
  // Counted in the page, so that a commit is seen to have ended its composition.
  const compositionEnds = () => inPage('return window.__compositionEnds ?? 0');
  const commit = async () => {
    const before = await compositionEnds();
    xdotool('key', 'Return');
    assert.ok(await eventually(async () => (await compositionEnds()) > before, 10_000), 'the composition ends');
  };
  // Keys the engine would turn into Japanese punctuation ("/" into "・") go
  // through the plain US layout, as a user switching layouts would type them.
  const typeLatin = async (text) => {
    assert.ok(await eventually(() => (ibusCommand('engine', 'xkb:us::eng'), ibusCommand('engine') === 'xkb:us::eng'), 10_000));
    await window.type(text);
    assert.ok(await eventually(() => (ibusCommand('engine', 'anthy'), ibusCommand('engine') === 'anthy'), 10_000));
  };
  const saved = async () => {
    const before = readFileSync(note, 'utf8');
    await window.press('ctrl+s');
    await eventually(() => readFileSync(note, 'utf8') !== before, 10_000);
    return readFileSync(note, 'utf8');
  };
  const caret = () =>
    inPage(`const r = getSelection().getRangeAt(0).getBoundingClientRect();
      return { x: window.screenX + r.left, y: window.screenY + r.bottom };`);
  const candidateWindow = () => {
    try {
      for (const id of xdotool('search', '--onlyvisible', '--class', 'ibus-ui-gtk3').split('\n')) {
        const geometry = xdotool('getwindowgeometry', '--shell', id);
        const value = (name) => Number(new RegExp(`${name}=(-?\\d+)`).exec(geometry)?.[1]);
        // The panel keeps 1×1 and 10×10 helper windows mapped; the lookup table is the big one.
        if (value('HEIGHT') > 40) return { x: value('X'), y: value('Y') };
      }
    } catch {
      // nothing shown
    }
    return undefined;
  };

  before(async () => {
    writeFileSync(note, '**bold** and more\n\nplain\n');
    const address = await bus.address;
    const ibusConfig = join(scratch, 'ibus-config');
    mkdirSync(join(ibusConfig, 'glib-2.0', 'settings'), { recursive: true });
    // Hiragana from the first key; the engine's own default is Latin.
    writeFileSync(join(ibusConfig, 'glib-2.0', 'settings', 'keyfile'), '[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n');
    ibusEnv = {
      ...process.env,
      DBUS_SESSION_BUS_ADDRESS: address,
      IBUS_ADDRESS: ibusAddress,
      GSETTINGS_BACKEND: 'keyfile',
      XDG_CONFIG_HOME: ibusConfig,
      // What the engine learns from the conversions stays in the scratch folder.
      HOME: scratch,
      // The engine is a Python program of the system's python3 and its GObject
      // bindings; a python3 earlier on the PATH (a pyenv, say) has neither.
      PATH: '/usr/bin:/bin',
    };
    ibus = spawn('ibus-daemon', ['--cache=none', '--emoji-extension=disable', '--config=disable', `--address=${ibusAddress}`], {
      env: ibusEnv,
      stdio: 'ignore',
      detached: true,
    });
    app = await launch([note], {
      settings: '{"wysiwyg": true}',
      env: { DBUS_SESSION_BUS_ADDRESS: address, NO_AT_BRIDGE: '1', IBUS_ADDRESS: ibusAddress, GTK_IM_MODULE: 'ibus' },
    });
    window = await programWindow();
    assert.ok(await eventually(() => inPage('return document.querySelector(".cm-content") !== null'), 30_000));
    await inPage(`document.addEventListener('compositionend', () => { window.__compositionEnds = (window.__compositionEnds ?? 0) + 1; }, true);`);
    // The engine can be chosen once the program's input context has the focus.
    const chosen = await eventually(() => {
      xdotool('windowfocus', '--sync', window.id);
      ibusCommand('engine', 'anthy');
      return ibusCommand('engine') === 'anthy';
    }, 30_000);
    assert.ok(chosen, 'IBus runs its Japanese engine');
  });

  after(async () => {
    await app?.quit();
    await app?.waitForExit();
    try {
      process.kill(-ibus.pid);
    } catch {
      // already gone
    }
    bus.stop();
    if (app) rmSync(app.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
    rmSync(scratch, { recursive: true, force: true });
  });

  it('inserts the committed text once, beside marks the editor hides and shows', slow, async () => {
    // Line 1's marks are hidden while the caret is on line 3, shown once it is on line 1.
    await window.press('ctrl+End');
    await window.press('BackSpace');
    compose('aiu');
    await commit();
    await window.press('ctrl+Home');
    await window.press('End');
    compose('aiu');
    await commit();
    assert.equal(await saved(), '**bold** and moreあいう\n\nplainあいう');
  });

  it('commits inside the slash menu’s trigger instead of choosing from the menu', slow, async () => {
    await window.press('ctrl+End');
    await window.press('Return');
    await typeLatin('/');
    assert.ok(await eventually(() => inPage('return document.querySelector(".slash-menu") !== null'), 10_000), 'the slash menu shows');
    compose('aiu');
    await commit();
    await window.press('Escape');
    assert.equal(await saved(), '**bold** and moreあいう\n\nplainあいう\n/あいう');
  });

  it('commits into the find field, which then counts the committed text', slow, async () => {
    await window.press('ctrl+f');
    assert.ok(await eventually(() => inPage('return document.activeElement?.classList.contains("find-input")'), 10_000));
    compose('aiu');
    xdotool('key', 'Return');
    const found = await eventually(async () => {
      const state = await inPage('return [document.querySelector(".find-input").value, document.querySelector(".find-count").textContent]');
      return state[0] === 'あいう' && state[1] === '3 matches' && state;
    }, 10_000);
    assert.ok(found, `the find field holds ${JSON.stringify(await inPage('return document.querySelector(".find-input").value'))}`);
    await window.press('Escape');
  });

  it('opens the candidate window at the caret, wherever the caret is', slow, async () => {
    const places = [];
    const cursor = () => inPage('return document.querySelector(".statusbar-cursor")?.textContent');
    for (const [line, place] of [['ctrl+Home', 'Ln 1, Col 21'], ['ctrl+End', 'Ln 4, Col 5']]) {
      await window.press(line);
      await window.press('End');
      assert.ok(await eventually(async () => (await cursor()) === place, 10_000), `the cursor is at ${await cursor()}`);
      const at = await caret();
      compose('kanji');
      xdotool('key', 'space');
      xdotool('key', 'space');
      // Just under the caret's line and near its left edge (the window's frame
      // and the candidate's number come before the text).
      const near = (place) => place && Math.abs(place.y - at.y) <= 40 && Math.abs(place.x - at.x) <= 80 && place;
      const shown = await eventually(() => near(candidateWindow()), 10_000);
      assert.ok(shown, `window at ${JSON.stringify(candidateWindow())}, caret at ${JSON.stringify(at)}`);
      places.push(shown);
      await commit();
      assert.ok(await eventually(() => candidateWindow() === undefined, 10_000), 'the candidate window goes');
    }
    assert.notDeepEqual(places[0], places[1]);
    const text = await saved();
    // Which of 漢字 and 感じ comes first is the dictionary's choice.
    assert.match(text, /^\*\*bold\*\* and moreあいう\p{Script=Han}[\p{Script=Han}\p{Script=Hiragana}]*\n\nplainあいう\n\/あいう\p{Script=Han}[\p{Script=Han}\p{Script=Hiragana}]*$/u);
  });
});
