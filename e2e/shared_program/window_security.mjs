// What the window lets in, in the real program: only the page's own top-level
// document reaches the host, nothing but the page's own code runs, and the
// top frame never shows anything but the page. A small web server on the
// loopback stands in for the outside world and counts what reaches it.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdtempSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually, settled } from '../harness.mjs';
import { freshPage, openDocument } from './program.mjs';

const slow = { timeout: 120_000 };
const refused = "refused: only the application's page may call the host";
const pixel = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
  'base64',
);

// Runs `body` in the current frame as an async script; it answers through `done`.
function inFrame(driver, body, ...args) {
  return driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; ${body}`, ...args);
}

/** A web server on the loopback that counts the requests for each path. */
async function startOutside() {
  const hits = new Map();
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    hits.set(path, (hits.get(path) ?? 0) + 1);
    if (path === '/probe.js') {
      response.writeHead(200, { 'content-type': 'text/javascript', 'access-control-allow-origin': '*' });
      response.end('window.__remoteScriptRan = true;');
    } else if (path === '/image.png') {
      response.writeHead(200, { 'content-type': 'image/png' });
      response.end(pixel);
    } else {
      response.writeHead(200, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
      response.end('{"leaked": true}');
    }
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    hits: (path) => hits.get(path) ?? 0,
    close: () => new Promise((done) => server.close(done)),
  };
}

// Collects every refusal of the page's policy in this document.
const recordViolations = `
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.__violations.push(event.effectiveDirective + ' ' + (event.blockedURI || 'inline')));`;

describe('the window', () => {
  let app;
  let dir;
  let outside;

  before(async () => {
    outside = await startOutside();
    dir = mkdtempSync(join(tmpdir(), 'velloran-e2e-security-'));
    app = await freshPage();
    const drawn = await eventually(
      () => app.driver.executeScript("return document.getElementById('root').childElementCount > 0"),
      30_000,
    );
    assert.ok(drawn, 'the page drew itself');
  }, slow);

  after(async () => {
    await outside?.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it('answers calls of frames of every kind with a refusal, running nothing', slow, async () => {
    const { driver } = app;
    const secret = join(dir, 'secret.md');
    const planted = join(dir, 'written-by-a-frame.md');
    writeFileSync(secret, 'top secret');
    await driver.executeScript(`
      const add = (id, setUp) => {
        const frame = document.createElement('iframe');
        frame.id = id;
        setUp(frame);
        document.body.append(frame);
      };
      add('sandboxed-srcdoc', (frame) => {
        frame.setAttribute('sandbox', 'allow-scripts');
        frame.srcdoc = '<p>sandboxed</p>';
      });
      add('blob-frame', (frame) => {
        frame.src = URL.createObjectURL(new Blob(['<p>blob</p>'], { type: 'text/html' }));
      });
      add('srcdoc', (frame) => (frame.srcdoc = '<p>inline</p>'));`);

    for (const id of ['sandboxed-srcdoc', 'blob-frame', 'srcdoc']) {
      await driver.switchTo().frame(await driver.findElement({ id }));
      const answer = await eventually(
        () =>
          inFrame(
            driver,
            `if (!document.body || !document.body.textContent) return done(null);
             const handlers = window.webkit && window.webkit.messageHandlers;
             const call = (name, text) => handlers[name].postMessage(text).then(
               (value) => ({ ok: true, value }),
               (error) => ({ ok: false, error: error && error.message !== undefined ? error.message : String(error) }));
             Promise.all([
               call('invoke', JSON.stringify({ command: 'read_file_path', args: { path: arguments[0] } })),
               call('invoke', JSON.stringify({ command: 'save_file_path', args: { path: arguments[1], content: 'x' } })),
               call('shell', JSON.stringify({ op: 'open_url', args: { url: 'https://example.org/from-a-frame' } })),
               // A guess at the key's shape does not help either.
               call('invoke', '0'.repeat(32) + JSON.stringify({ command: 'get_app_version', args: {} })),
             ]).then((replies) => done({ host: typeof window.__velloranHost, replies }));`,
            secret,
            planted,
          ),
        20_000,
      );
      await driver.switchTo().defaultContent();
      assert.ok(answer, `the ${id} frame loaded`);
      assert.equal(answer.host, 'undefined', `${id}: the host's channels are not defined in a frame`);
      for (const reply of answer.replies) assert.deepEqual(reply, { ok: false, error: refused }, id);
    }

    // The page's own channel still works, and a message without the key is
    // refused even in the top frame.
    const top = await inFrame(
      driver,
      `const call = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: error.message }));
       Promise.all([
         call(window.__velloranHost.invoke(JSON.stringify({ command: 'read_file_path', args: { path: arguments[0] } }))),
         call(window.webkit.messageHandlers.invoke.postMessage(JSON.stringify({ command: 'get_app_version', args: {} }))),
       ]).then(done);`,
      secret,
    );
    assert.deepEqual(top, [
      { ok: true, value: { path: secret, content: 'top secret' } },
      { ok: false, error: refused },
    ]);
    assert.equal(existsSync(planted), false, 'no frame wrote a file');
    assert.ok(!app.openedUrls().some((url) => url.includes('from-a-frame')), 'no frame opened an address');
  });

  it('runs no remote or inline script and fetches nothing, but shows web images', slow, async () => {
    const outcome = await inFrame(
      app.driver,
      `${recordViolations}
       const settle = (element) => new Promise((resolve) => {
         element.onload = () => resolve('loaded');
         element.onerror = () => resolve('refused');
       });
       const remote = document.createElement('script');
       remote.src = arguments[0] + '/probe.js';
       const script = settle(remote);
       document.head.append(remote);
       const inline = document.createElement('script');
       inline.textContent = 'window.__inlineScriptRan = true;';
       document.head.append(inline);
       const image = document.createElement('img');
       image.src = arguments[0] + '/image.png';
       const picture = settle(image);
       document.body.append(image);
       const fetched = fetch(arguments[0] + '/data').then(() => 'fetched', () => 'refused');
       Promise.all([script, picture, fetched]).then(([script, picture, fetched]) => done({
         script, picture, fetched,
         remoteRan: window.__remoteScriptRan === true,
         inlineRan: window.__inlineScriptRan === true,
         violations: window.__violations,
       }));`,
      outside.origin,
    );
    assert.deepEqual(
      { ...outcome, violations: undefined },
      { script: 'refused', picture: 'loaded', fetched: 'refused', remoteRan: false, inlineRan: false, violations: undefined },
    );
    assert.equal(outside.hits('/probe.js'), 0, 'the remote script was never requested');
    assert.equal(outside.hits('/data'), 0, 'the remote fetch was never sent');
    assert.equal(outside.hits('/image.png'), 1);
    assert.ok(outcome.violations.some((v) => v.startsWith('script-src') && v.includes('/probe.js')), outcome.violations);
    assert.ok(outcome.violations.some((v) => v.startsWith('connect-src')), outcome.violations);
  });

  it('draws math with its fonts, diagrams, code and web images, and prints styled math, with nothing refused', slow, async () => {
    const { driver } = app;
    const document = join(dir, 'rich.md');
    writeFileSync(
      document,
      [
        '# Everything the preview draws',
        '',
        'Inline $e^{i\\pi} + 1 = 0$ and on its own:',
        '',
        '$$',
        '\\int_0^1 x^2\\,dx = \\frac{1}{3}',
        '$$',
        '',
        '```js',
        'const answer = 42;',
        '```',
        '',
        '```mermaid',
        'graph TD',
        '  Start --> Finish',
        '```',
        '',
        `![a web image](${outside.origin}/image.png?in-a-document)`,
        '',
      ].join('\n'),
    );
    await driver.executeScript(recordViolations);
    await openDocument(app, document);
    const drawn = await eventually(
      () =>
        driver.executeScript(`
          const preview = document.querySelector('.katex-block') && document.querySelector('.katex-block').closest('article');
          if (!preview) return false;
          const image = preview.querySelector('img');
          const katexFonts = [...document.fonts].filter((font) => font.family.replace(/"/g, '').startsWith('KaTeX'));
          return {
            math: preview.querySelectorAll('.katex').length,
            diagram: !!preview.querySelector('.mermaid-graph svg'),
            code: !!preview.querySelector('pre.hljs .hljs-keyword'),
            image: !!image && image.complete && image.naturalWidth > 0,
            fontsLoaded: katexFonts.some((font) => font.status === 'loaded'),
          };`).then((seen) => seen && seen.diagram && seen.image && seen.fontsLoaded && seen),
      60_000,
    );
    assert.deepEqual(drawn, { math: 2, diagram: true, code: true, image: true, fontsLoaded: true });

    // Printing builds the document in a hidden frame of the page, which the
    // policy binds too: its math must still get KaTeX's styles.
    await driver.findElement({ css: 'button[aria-label="Export PDF"]' }).click();
    const frame = await eventually(() => driver.findElement({ css: 'iframe[aria-hidden="true"]' }), 30_000);
    await driver.switchTo().frame(frame);
    const printed = await eventually(
      () =>
        driver.executeScript(`
          const mathml = document.querySelector('.katex-mathml');
          return mathml && getComputedStyle(mathml).position === 'absolute' &&
            getComputedStyle(document.querySelector('.katex')).fontFamily;`),
      30_000,
    );
    await driver.switchTo().defaultContent();
    assert.match(String(printed), /KaTeX_Main/, 'printed math is styled by KaTeX');

    assert.deepEqual(await driver.executeScript('return window.__violations'), []);
  });

  it('keeps its own document in the top frame', slow, async () => {
    const { driver } = app;
    await driver.executeScript("window.__stillHere = 'yes';");
    const addresses = [
      'velloran://app/no-such-page',
      'velloran://app/assets/',
      'about:blank',
      'data:text/html,<p>elsewhere</p>',
      'blob',
    ];
    for (const address of addresses) {
      await driver.executeScript(
        `location.href = arguments[0] === 'blob'
           ? URL.createObjectURL(new Blob(['<p>elsewhere</p>'], { type: 'text/html' }))
           : arguments[0];`,
        address,
      );
      // Once the host has decided, a navigation it let through is under way,
      // and WebDriver waits for it to end before it reads the address.
      await settled(driver);
      assert.equal(await driver.getCurrentUrl(), 'velloran://app/index.html', address);
      assert.equal(await driver.executeScript('return window.__stillHere'), 'yes', address);
    }
    // A frame of the page cannot send the top frame away either.
    await driver.executeScript(`
      const frame = document.createElement('iframe');
      frame.id = 'sends-top-away';
      frame.srcdoc = '<p>frame</p>';
      document.body.append(frame);`);
    await driver.switchTo().frame(await driver.findElement({ id: 'sends-top-away' }));
    await driver.executeScript("top.location.href = 'velloran://app/no-such-page';");
    await driver.switchTo().defaultContent();
    await settled(driver);
    assert.equal(await driver.getCurrentUrl(), 'velloran://app/index.html');
    assert.equal(await driver.executeScript('return window.__stillHere'), 'yes');
  });
});
