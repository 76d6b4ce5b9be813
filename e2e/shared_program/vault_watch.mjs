// The vault pane follows another program's changes in the real program:
// a thousand notes written from outside, half of them in a folder made on
// the way, show without a refresh; the folder removed and a note renamed
// show too.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { eventually, binary, selenium } from '../harness.mjs';
import { sharedProgram, freshPage } from './program.mjs';

const { By } = selenium;
const slow = { timeout: 120_000 };
const run = promisify(execFile);

// The list draws only the rows in view; the rows it stands for are its
// height over one row's.
const rowsListed = String.raw`
  const list = document.querySelector('.vault-pane .vault-list');
  const row = list && [...list.children].find((li) => li.querySelector('button'));
  if (!row) return 0;
  const height = row.getBoundingClientRect().height;
  return Math.round([...list.children].reduce((sum, li) => sum + li.getBoundingClientRect().height, 0) / height);`;

describe('the vault pane following another program in the real program', () => {
  let dir;
  let vault;
  let driver;
  const page = (script, ...args) => driver.executeScript(script, ...args);
  const names = () => page('return [...document.querySelectorAll(".vault-file-name")].map((e) => e.textContent)');
  const until = async (probe, what, timeoutMs = 10_000) => assert.ok(await eventually(probe, timeoutMs), what);

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-vault-watch-'));
    vault = join(dir, 'Notes');
    mkdirSync(vault);
    writeFileSync(join(vault, 'aaa first.md'), '# First\n');
    const programDir = (await sharedProgram()).dir;
    execFileSync(join(dirname(binary), 'host-invoke'), ['set_vault_root', JSON.stringify({ root: vault })], {
      env: { ...process.env, HOME: join(programDir, 'home'), XDG_DATA_HOME: join(programDir, 'data'), XDG_CONFIG_HOME: join(programDir, 'config') },
    });
    ({ driver } = await freshPage());
    if (!(await page('return document.querySelector(".vault-pane") !== null')))
      await eventually(() => driver.findElement(By.css('.toolbar [aria-label="Vault"]')).click().then(() => true), 20_000);
    await until(async () => (await names()).join() === 'aaa first.md', 'the vault lists its one note', 30_000);
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  it('shows a thousand notes another process writes, then a folder it removes and a note it renames', slow, async () => {
    // Another process, as a sync tool would be.
    await run(process.execPath, [
      '-e',
      `const fs = require('fs'); const path = require('path'); const root = process.argv[1];
       fs.mkdirSync(path.join(root, 'synced', 'deep'), { recursive: true });
       for (let i = 0; i < 1000; i++) {
         const folder = i % 2 ? path.join(root, 'synced', 'deep') : root;
         fs.writeFileSync(path.join(folder, 'note ' + String(i).padStart(4, '0') + '.md'), '# Note ' + i + '\\n');
       }`,
      vault,
    ]);
    await until(async () => (await page(rowsListed)) === 1001, 'the thousand notes are listed within seconds');

    await run('rm', ['-r', join(vault, 'synced')]);
    await until(async () => (await page(rowsListed)) === 501, 'the removed folder takes its notes with it');

    await run('mv', [join(vault, 'aaa first.md'), join(vault, '0 renamed.md')]);
    await until(async () => (await names())[0] === '0 renamed.md', 'the renamed note shows under its new name');
    assert.equal(await page(rowsListed), 501);
  });
});
