// The side panes in the real program: the vault lists, narrows, searches and
// opens files of a folder remembered by the host, which another process told
// it of before the page loaded; Copy for LLM puts the document on the X
// clipboard, read back with xclip.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { eventually, binary, selenium } from '../harness.mjs';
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
});
