// The real program end to end: one launch under WebDriver, checked from the
// page's side, then closed the way a user closes it.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, basename } from 'node:path';
import { binary, launch, eventually, selenium, settled } from './harness.mjs';

const slow = { timeout: 60_000 };

// Runs `body` in the page as an async script; it resolves through `done`.
function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; ${body}`, ...args);
}

const invokeScript = `
  window.__velloranHost.invoke(arguments[0]).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: error && error.message !== undefined ? error.message : String(error) }));`;

describe('velloran-pro', () => {
  let app;
  let notes;
  let note;

  before(async () => {
    notes = mkdtempSync(join(tmpdir(), 'velloran-e2e-notes-'));
    note = join(notes, `E2E Plan ${process.pid}.MD`);
    writeFileSync(note, '# Opened from the command line\n');
    // A missing document and a file of another kind come first: only the
    // existing Markdown file is delivered.
    const other = join(notes, 'ignored.txt');
    writeFileSync(other, 'not markdown');
    app = await launch([join(notes, 'missing.md'), other, note]);
  }, slow);

  after(async () => {
    await app?.quit();
    if (notes) rmSync(notes, { recursive: true, force: true });
  });

  it('shows the embedded page in its one window', slow, async () => {
    const { driver } = app;
    assert.equal(await driver.getTitle(), 'Velloran Pro');
    assert.equal(await driver.getCurrentUrl(), 'velloran://app/index.html');
    const drawn = await eventually(() =>
      driver.executeScript("return document.getElementById('root').childElementCount > 0"),
    30_000);
    assert.ok(drawn, 'the page drew itself into #root');
  });

  it('answers commands called from the page', slow, async () => {
    const call = (message) => inPage(app.driver, invokeScript, message);
    assert.deepEqual(await call(JSON.stringify({ command: 'get_app_version', args: {} })), {
      ok: true,
      value: '0.1.0',
    });
    // A command run on the task pool answers as well.
    const recent = await call(JSON.stringify({ command: 'get_recent_files', args: {} }));
    assert.ok(recent.ok, JSON.stringify(recent));
    assert.ok(Array.isArray(recent.value));
    assert.deepEqual(await call(JSON.stringify({ command: 'Get_App_Version', args: {} })), {
      ok: false,
      error: 'Command Get_App_Version not found',
    });
    const malformed = await call('{"command": ');
    assert.equal(malformed.ok, false);
    assert.ok(malformed.error.length > 0);
  });

  it('serves its files with their types and answers unknown paths with 404', slow, async () => {
    const served = await inPage(
      app.driver,
      `const module = document.querySelector('script[type=module]').src;
       Promise.all(['/', module, '/no/such/file.js'].map((url) =>
         fetch(url).then((r) => [r.status, r.headers.get('content-type')])))
         .then(done, (e) => done(String(e)));`,
    );
    assert.equal(served[0][0], 200, JSON.stringify(served));
    assert.match(served[0][1], /^text\/html/);
    assert.deepEqual(served[1], [200, 'text/javascript']);
    assert.equal(served[2][0], 404);
  });

  it('delivers the command-line document to the page', slow, async () => {
    const shown = await eventually(
      () => app.driver.executeScript('return document.body.innerText').then((text) => text.includes(basename(note))),
      30_000,
    );
    assert.ok(shown, `${basename(note)} appears in the page`);
  });

  it('never leaves the page or opens another window', slow, async () => {
    const { driver } = app;
    await driver.executeScript("window.open('https://example.org/'); location.href = 'https://example.org/';");
    await settled(driver);
    assert.equal(await driver.getCurrentUrl(), 'velloran://app/index.html');
    assert.equal((await driver.getAllWindowHandles()).length, 1);
  });

  it('hands web links to the system handler and leaves other links alone', slow, async () => {
    const { driver } = app;
    const url = `https://example.org/velloran-e2e-${process.pid}`;
    await driver.executeScript(
      `for (const [id, href] of [['e2e-web', arguments[0]], ['e2e-file', 'file:///etc/hostname']]) {
         const a = document.createElement('a');
         a.id = id; a.href = href; a.target = '_blank'; a.textContent = id;
         a.style.cssText = 'position:fixed;left:' + (id === 'e2e-web' ? 300 : 500) + 'px;top:300px;z-index:99999';
         document.body.append(a);
       }`,
      url,
    );
    await driver.findElement({ id: 'e2e-file' }).click();
    await driver.findElement({ id: 'e2e-web' }).click();
    const opened = await eventually(() => app.openedUrls().length > 0 && app.openedUrls(), 20_000);
    assert.deepEqual(opened, [url]);
    assert.equal(await driver.getCurrentUrl(), 'velloran://app/index.html');
  });

  it('does not zoom the page with Ctrl and plus or minus', slow, async () => {
    const { driver } = app;
    const metrics = () => driver.executeScript('return [window.innerWidth, window.innerHeight, window.devicePixelRatio]');
    const before = await metrics();
    const { Key } = selenium;
    const keys = driver.actions();
    for (const key of ['+', '=', '-', '+']) keys.keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL);
    await keys.perform();
    await settled(driver);
    assert.deepEqual(await metrics(), before);
  });

  it('ends with status 0 when the window is closed', slow, async () => {
    execFileSync(resolve(import.meta.dirname, 'close_window.py'), ['Velloran Pro']);
    // The page answers the close request, or the host closes after its wait.
    assert.equal(await app.waitForExit(20_000), 0);
  });
});

describe('velloran-pro without a display', () => {
  it('reports the failure and exits with status 101', () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(binary, [], { env, encoding: 'utf8', timeout: 30_000 });
    assert.equal(run.status, 101);
    assert.match(run.stderr, /^error while running Velloran Pro: /m);
  });
});
