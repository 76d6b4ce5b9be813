// Keystroke-to-paint latency of typing at the end of a 1 KB and a 1 MB document.
// Run after `npx vite build`:  node tests/bench/typingLatency.mjs
// VIEW=editor|preview|split picks the startup view (default split); KEYSTROKES sets the sample size.
// Prints p50/p95 per size and the 1 MB : 1 KB ratio of the p95s. Measures, asserts nothing.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const dist = resolve(fileURLToPath(new URL('../../dist', import.meta.url)));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };
const keystrokes = Number(process.env.KEYSTROKES ?? 150);

const server = createServer(async (req, res) => {
  const path = new URL(req.url ?? '/', 'http://x').pathname;
  const file = normalize(join(dist, path === '/' ? '/index.html' : decodeURIComponent(path)));
  try {
    const body = await readFile(file);
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

/** Markdown of about `bytes` bytes: headings, paragraphs, lists and code, like a long real document. */
function documentOf(bytes) {
  const block = [
    '## Section heading',
    '',
    'A paragraph with **bold**, *italic*, `code` and a [link](https://example.com) that runs on for a while.',
    '',
    '- first item',
    '- second item with more words in it',
    '',
    '```js',
    'const answer = compute(41) + 1;',
    '```',
    '',
  ].join('\n');
  return block.repeat(Math.ceil(bytes / block.length)).slice(0, bytes);
}

// A host that answers only what the page needs to start and open one document.
function installHost({ text, view }) {
  Object.defineProperty(window, '__velloranStartup', { value: { settings: view ? { startupView: view } : {} } });
  const answers = {
    first_run_check: { is_first_run: false },
    read_file_path: { path: '/bench.md', content: text },
  };
  window.__velloranTransport = {
    invoke: (command) => Promise.resolve(answers[command] ?? null),
    shell: (op) => Promise.resolve(op === 'open_dialog' ? '/bench.md' : null),
    listen: async () => () => {},
  };
}

async function measure(browser, bytes) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  await page.addInitScript(installHost, { text: documentOf(bytes), view: process.env.VIEW });
  await page.goto(base);
  await page.waitForSelector('.cm-content');
  await page.keyboard.press('Control+o');
  await page.waitForFunction(() => document.querySelector('.toolbar-file .file-name')?.textContent === 'bench.md');
  await page.click('.cm-content');
  await page.keyboard.press('Control+End');
  await page.waitForTimeout(1000);
  // From the key press to just after the next frame has been painted.
  await page.evaluate(() => {
    window.__latencies = [];
    window.addEventListener(
      'keydown',
      (e) => {
        const start = e.timeStamp;
        requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
      },
      true,
    );
  });
  for (let i = 0; i < keystrokes; i++) {
    await page.keyboard.press(i % 10 === 9 ? 'Space' : 'KeyA');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  }
  const latencies = (await page.evaluate(() => window.__latencies)).sort((a, b) => a - b);
  await context.close();
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  return { p50: at(0.5), p95: at(0.95) };
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
try {
  const small = await measure(browser, 1024);
  const large = await measure(browser, 1024 * 1024);
  const ms = (n) => n.toFixed(1) + ' ms';
  console.log(`1 KB: p50 ${ms(small.p50)}, p95 ${ms(small.p95)}`);
  console.log(`1 MB: p50 ${ms(large.p50)}, p95 ${ms(large.p95)}`);
  console.log(`p95 ratio 1 MB / 1 KB: ${(large.p95 / small.p95).toFixed(2)}`);
} finally {
  await browser.close();
  server.close();
}
