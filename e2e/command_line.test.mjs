// The program's command line, on the real executable (VELLORAN_BINARY: the
// build's, or the installed one when the Debian package is checked): the
// options that answer without a window, and the documents and standard input
// that open in one.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { binary, launch, eventually } from './harness.mjs';

const slow = { timeout: 90_000 };
const usage = 'Usage: velloran-pro [OPTION…] [FILE…]\n';
const version = /^project\(\S+ VERSION (\S+)/m.exec(
  readFileSync(resolve(import.meta.dirname, '../CMakeLists.txt'), 'utf8'),
)[1];

// No display at all: these answers must not need one.
const withoutDisplay = { ...process.env };
delete withoutDisplay.DISPLAY;
delete withoutDisplay.WAYLAND_DISPLAY;

describe('options that answer without a window', () => {
  const cases = [
    { args: ['--help'], status: 0, stdout: (out) => out.startsWith(usage) && out.includes('--version'), stderr: '' },
    { args: ['-h', '--bogus'], status: 0, stdout: (out) => out.startsWith(usage), stderr: '' },
    { args: ['--version'], status: 0, stdout: (out) => out === `Velloran Pro ${version}\n`, stderr: '' },
    {
      args: ['notes.md', '--frobnicate', '--help'],
      status: 2,
      stdout: (out) => out === '',
      stderr: `velloran-pro: unknown option '--frobnicate'\n${usage}Try 'velloran-pro --help' for more information.\n`,
    },
    {
      args: ['-x'],
      status: 2,
      stdout: (out) => out === '',
      stderr: `velloran-pro: unknown option '-x'\n${usage}Try 'velloran-pro --help' for more information.\n`,
    },
  ];
  for (const { args, status, stdout, stderr } of cases) {
    it(args.join(' '), () => {
      const run = spawnSync(binary, args, { env: withoutDisplay, encoding: 'utf8', timeout: 30_000 });
      assert.equal(run.error, undefined);
      assert.equal(run.status, status, run.stderr);
      assert.ok(stdout(run.stdout), `standard output was: ${JSON.stringify(run.stdout)}`);
      assert.equal(run.stderr, stderr);
    });
  }
});

describe('what opens in the window', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'velloran-e2e-command-line-'));
  let app;

  after(async () => {
    await app?.quit();
    rmSync(scratch, { recursive: true, force: true });
  });

  const inPage = (script, ...args) => app.driver.executeScript(script, ...args);
  const text = (selector) =>
    inPage(`const e = document.querySelector(arguments[0]); return e ? e.textContent : ''`, selector);

  it('opens the text piped into "-" in a new untitled tab', slow, async () => {
    // WebDriver starts the program itself, so the pipe is made by a script in between.
    const piped = join(scratch, 'piped.sh');
    writeFileSync(piped, `#!/bin/sh\necho '# hi' | exec "${binary}" "$@"\n`);
    chmodSync(piped, 0o755);
    app = await launch(['-'], { binary: piped });
    const opened = await eventually(async () => (await text('.cm-content')) === '# hi', 30_000);
    assert.ok(opened, `the editor shows: ${JSON.stringify(await text('.cm-content'))}`);
    const tab = await inPage(`const t = document.querySelector('.tab.active'); return t && t.title`);
    assert.equal(tab, 'Unsaved document');
    await app.quit();
    app = undefined;
  });

  it('opens the document named on the command line', slow, async () => {
    const note = join(scratch, 'Named on the command line.md');
    writeFileSync(note, '# From the command line\n');
    app = await launch(['--', note]);
    const named = await eventually(
      async () => (await text('.toolbar-file .file-name')) === 'Named on the command line.md',
      30_000,
    );
    assert.ok(named, 'the document is the active tab');
    assert.ok(await eventually(async () => (await text('.cm-content')).includes('# From the command line')));
  });
});
