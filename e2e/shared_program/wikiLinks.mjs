// Completing a note's name after "[[" under real key presses sent through the
// X server, at a fast typist's pace: the menu offers the vault's notes (the
// folder the host remembers), the letters narrow it and Enter completes the
// highlighted name with its closing brackets, where the keys left the text.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { eventually, binary } from '../harness.mjs';
import { programWindow, xdotool } from '../xserver.mjs';
import { freshPage, openDocument, sharedProgram } from './program.mjs';

const slow = { timeout: 120_000 };

describe('wiki-link completion, pressed through the X server', () => {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-wiki-'));
  const vault = join(dir, 'Notes');
  let app;
  let x;

  const page = (script, ...args) => app.driver.executeScript(script, ...args);
  const lines = () => page('return [...document.querySelectorAll(".cm-line")].map((l) => l.textContent)');
  const menu = () => page('return [...document.querySelectorAll(".wiki-menu .slash-label")].map((l) => l.textContent)');
  const until = async (probe, what, timeoutMs = 30_000) => assert.ok(await eventually(probe, timeoutMs), what);

  before(async () => {
    mkdirSync(join(vault, 'projects'), { recursive: true });
    mkdirSync(join(vault, 'archive'), { recursive: true });
    writeFileSync(join(vault, 'Today.md'), 'Start\n');
    writeFileSync(join(vault, 'projects', 'Roadmap.md'), '# Roadmap\n');
    writeFileSync(join(vault, 'archive', 'Roadmap.md'), '# Old roadmap\n');
    writeFileSync(join(vault, 'Recipes.md'), '# Recipes\n');
    const programDir = (await sharedProgram()).dir;
    execFileSync(join(dirname(binary), 'host-invoke'), ['set_vault_root', JSON.stringify({ root: vault })], {
      env: {
        ...process.env,
        HOME: join(programDir, 'home'),
        XDG_DATA_HOME: join(programDir, 'data'),
        XDG_CONFIG_HOME: join(programDir, 'config'),
      },
    });
    app = await freshPage();
    x = await programWindow();
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  it('offers the vault notes after "[[" and Enter completes the one the letters and arrows chose', slow, async () => {
    await openDocument(app, join(vault, 'Today.md'));
    await until(async () => (await lines())[0] === 'Start', 'the note is in the editor');
    await page('document.querySelector(".cm-content").focus()');
    await until(() => page('return document.activeElement?.classList.contains("cm-content")'), 'the editor has the focus');
    xdotool('windowfocus', '--sync', x.id);
    xdotool('key', '--delay', '20', 'ctrl+End', 'bracketleft', 'bracketleft', 'r', 'o');
    await until(async () => (await menu()).length === 2, `the menu lists the two roadmaps: ${JSON.stringify(await menu())}`);
    // Two notes share the name: the one the bare name resolves to completes bare, the other with its folder.
    assert.deepEqual((await menu()).sort(), ['Roadmap', 'projects/Roadmap'].sort());
    const second = (await menu())[1];
    xdotool('key', '--delay', '20', 'Down', 'Return', 'x');
    await until(async () => (await lines())[1] === `[[${second}]]x`, `lines: ${JSON.stringify(await lines())}`);
    await until(async () => (await menu()).length === 0, 'the menu closes');
  });
});
