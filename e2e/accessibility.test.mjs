// The window as a screen reader reads it: the real program on a private
// session bus with its accessibility bus, walked over AT-SPI by a client of
// that bus (accessible_tree.py), the way Orca walks it. WebKitGTK hands the
// page's own accessible tree to the bus, so the page's roles, names and
// states are checked where a user's screen reader meets them.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { eventually, launch } from './harness.mjs';
import { programWindow } from './xserver.mjs';

const slow = { timeout: 180_000 };
const walker = resolve(import.meta.dirname, 'accessible_tree.py');
// Debian's Python, where python3-pyatspi is installed, whatever python3 comes first on the PATH.
const python = '/usr/bin/python3';

/**
 * A session bus of its own, for as long as this file runs: dbus-run-session
 * keeps it while the shell it runs reads its input, which ends with us.
 */
async function privateSessionBus() {
  const session = spawn('dbus-run-session', ['--', 'sh', '-c', 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat >/dev/null'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const [line] = await once(session.stdout, 'data');
  return { address: line.toString().trim(), end: () => session.stdin.end() };
}

describe('the window over the accessibility bus', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-a11y-'));
  const note = join(dir, 'plan.md');
  let bus;
  let app;
  // What neither the program nor the walk may take from the environment:
  // either switch would keep the toolkit off the accessibility bus.
  let busEnv;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const until = async (probe, what) => assert.ok(await eventually(probe, 30_000), what);

  let nodes = [];
  const find = (role, name) => nodes.find((node) => node.role === role && node.name === name);
  const listing = () => JSON.stringify(nodes.map((node) => `${node.role}:${node.name}`));
  const named = (role, name) => {
    const node = find(role, name);
    assert.ok(node, `a ${role} named "${name}"; the walk found ${listing()}`);
    return node;
  };
  /** Walks the tree until `probe` finds what it looks for: the page's changes reach the bus a moment after they are drawn. */
  async function walk(probe) {
    const found = await eventually(async () => {
      nodes = await tree();
      return probe(nodes);
    }, 60_000);
    assert.ok(found, `the walk found ${listing()}`);
    return found;
  }

  async function tree() {
    const { stdout } = await promisify(execFile)(python, [walker, 'Velloran Pro', '30'], {
      env: { ...process.env, ...busEnv },
      maxBuffer: 64 * 1024 * 1024,
    });
    return JSON.parse(stdout);
  }

  before(async () => {
    writeFileSync(note, '# Plan\n\nFirst line of the plan.\nSecond line.\n');
    bus = await privateSessionBus();
    busEnv = { DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: undefined, GTK_A11Y: undefined };
    for (const name of ['NO_AT_BRIDGE', 'GTK_A11Y']) if (process.env[name] !== undefined) busEnv[name] = '';
    app = await launch([note], { env: busEnv });
    const drawn = await eventually(() => page('return document.querySelector(".cm-content")?.textContent.startsWith("# Plan") ?? false'), 60_000);
    assert.ok(drawn, 'the note opens');
  });

  after(async () => {
    await app?.quit();
    bus?.end();
    rmSync(dir, { recursive: true, force: true });
  });

  it('finds each named control with its role and state, and reads the editor line by line', slow, async () => {
    // Every side pane, and the note edited, so that all the window's parts are there.
    await page(`
      for (const label of ['Sidebar', 'Vault', 'Outline', 'AI tools']) document.querySelector('.toolbar [aria-label="' + label + '"]').click();
    `);
    await eventually(() => page('return document.querySelectorAll("[role=region]").length >= 4'));
    const x = await programWindow();
    await until(() => page('return document.activeElement?.classList.contains("cm-content") ?? false'), 'the editor has the keys');
    await x.press('ctrl+End');
    await x.type(' Done.');
    await until(() => page('return document.querySelector(".tab.active .tab-dot") !== null'), 'the note is edited');

    const editor = await walk((nodes) => nodes.find((node) => node.role === 'entry' && node.name === 'Editor' && node.text?.includes('Done.')));
    assert.deepEqual(editor.lines, ['# Plan', '', 'First line of the plan.', 'Second line.', ' Done.']);
    assert.ok(editor.states.includes('multi-line') && editor.states.includes('editable') && editor.states.includes('focused'), `editor states: ${editor.states}`);

    named('tool bar', 'Toolbar');
    assert.ok(named('toggle button', 'Outline').states.includes('pressed'), 'the Outline button is pressed');
    assert.ok(!named('toggle button', 'Focus mode').states.includes('pressed'), 'the Focus mode button is not');
    assert.ok(!named('push button', 'Save').states.includes('pressed'));
    named('page tab list', 'Open documents');
    assert.ok(named('page tab', 'plan.md, unsaved').states.includes('selected'), 'the note’s tab is the selected one');
    assert.ok(!named('page tab', 'untitled.md').states.includes('selected'), 'the other tab is not');
    named('push button', 'Close plan.md');
    for (const region of ['Recent Files', 'Vault', 'Outline', 'AI Assist']) named('landmark', region);
    assert.match(named('landmark', 'Status bar').text, /\d+ words.*\d+ chars.*Ln 5, Col 7/s);
    assert.ok(nodes.some((node) => node.role === 'status bar' && node.name === ''), 'the toast’s live region waits, empty');

    // Without the side panes the row has room for the preview.
    await page(`
      for (const label of ['Sidebar', 'Vault', 'Outline', 'AI tools']) document.querySelector('.toolbar [aria-label="' + label + '"]').click();
    `);
    await walk(() => find('landmark', 'Preview'));
  });

  it('reports the palette as a modal dialog whose list names the active row, and the settings dialog by its title', slow, async () => {
    const x = await programWindow();
    await x.press('ctrl+p');
    // The query field keeps the keys, and its active descendant, the active
    // row, is what the bus reports as focused and selected.
    const row = await walk(() => nodes.find((node) => node.role === 'list item' && node.states.includes('selected')));
    assert.ok(row.states.includes('focused'), `the active row is where the keys are: ${JSON.stringify(row)}`);
    named('combo box', 'Command');
    assert.ok(named('dialog', 'Command palette').states.includes('modal'), 'the palette is modal');
    named('list box', 'Commands');
    const active = nodes.filter((node) => node.role === 'list item' && node.states.includes('selected'));
    assert.equal(active.length, 1, 'one row is the active one');
    await x.press('Down');
    await walk(() => {
      const now = nodes.filter((node) => node.role === 'list item' && node.states.includes('selected'));
      return now.length === 1 && now[0].name !== active[0].name;
    });
    await x.press('Escape');
    await walk(() => find('entry', 'Editor')?.states.includes('focused'));

    await x.press('ctrl+comma');
    // The dialog's modal state reaches the bus a moment after the dialog itself.
    await walk(() => find('dialog', 'Settings')?.states.includes('modal'));
    const themes = ['Tokyo Night', 'GitHub Dark', 'Nord', 'Solarized Dark', 'GitHub Light', 'Solarized Light', 'Sepia'];
    const pressed = themes.filter((theme) => named('toggle button', theme).states.includes('pressed'));
    assert.equal(pressed.length, 1, 'the theme in use is the one pressed swatch');
    await x.press('Escape');
  });
});
