// What pictures from the disk cost in the real program: a 1 MB document with
// 300 local pictures (10–200 KB each, absolute paths) against the same text
// without them. Reports the time until the document is on screen (from the
// page's start until the editor and the preview show it, the pictures in view
// drawn) and keystroke-to-preview-updated p50/p95 in split view, runs of the
// two documents interleaved, with their ratios. PSS is not measured here.
// Measures, asserts nothing. Run under an X server: xvfb-run -a node e2e/bench/localImages.mjs
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { deflateSync } from 'node:zlib';
import { encodePngFromDeflated } from '../png.mjs';
import { documentOf, firstParagraph } from './docs.mjs';
import { openSession, typeKeys, percentiles, ms } from './session.mjs';

const require = createRequire(resolve(import.meta.dirname, '../../ui/package.json'));
const { Key } = require('selenium-webdriver');

const count = Number(process.env.KEYSTROKES ?? 100);
const rounds = Number(process.env.ROUNDS ?? 2);
const PICTURES = 300;

// Noise, so the pictures keep their size once compressed; the same bytes every run.
function noisyPng(bytes, seed) {
  const width = 256;
  const height = Math.max(1, Math.round(bytes / (width * 3)));
  let state = seed | 1;
  const raw = Buffer.alloc(height * (1 + width * 3));
  for (let i = 0; i < raw.length; i++) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    raw[i] = i % (1 + width * 3) === 0 ? 0 : state & 0xff;
  }
  return encodePngFromDeflated(width, height, deflateSync(raw));
}

const folder = mkdtempSync(join(tmpdir(), 'velloran-bench-pictures-'));
mkdirSync(join(folder, 'assets'));
const paths = [];
for (let i = 0; i < PICTURES; i++) {
  const path = join(folder, 'assets', `picture-${i}.png`);
  writeFileSync(path, noisyPng(10_000 + ((i * 7919) % 190_000), i + 1));
  paths.push(path);
}

// The same text; the pictured one has a picture paragraph after every few sections.
const plain = documentOf(1024 * 1024);
const sections = plain.split('\n## ');
const every = Math.max(1, Math.floor(sections.length / PICTURES));
let picture = 0;
const pictured = sections
  .map((part, i) => (i > 0 && i % every === 0 && picture < PICTURES ? `![picture ${picture}](${paths[picture++]})\n\n${part}` : part))
  .join('\n## ');

// From the page's start until the editor and the preview show the document
// and every picture in the preview's view is drawn.
const onScreen = (driver) =>
  driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const shown = () => {
      const pane = document.querySelector('.preview-pane');
      if (!pane || !pane.querySelector('article p') || !document.querySelector('.cm-content .cm-line')) return false;
      const view = pane.getBoundingClientRect();
      return [...pane.querySelectorAll('article img')].every((img) => {
        const r = img.getBoundingClientRect();
        return r.bottom < view.top || r.top > view.bottom || img.complete;
      });
    };
    (function frame() { if (shown()) done(performance.now()); else requestAnimationFrame(frame); })();
  `);

async function run(text, label) {
  const { driver, close } = await openSession(text, { label, settings: { viewMode: 'split', startupView: 'split' } });
  try {
    await driver.manage().setTimeouts({ script: 180_000 });
    const shownAt = await onScreen(driver);
    const line = await driver.executeScript(
      'return [...document.querySelectorAll(".cm-line")].find((l) => l.textContent === arguments[0])',
      firstParagraph,
    );
    await line.click();
    await driver.actions().sendKeys(Key.END).perform();
    await driver.sleep(2000);
    const keys = await typeKeys(driver, { where: 'top', startText: firstParagraph, count, waitPreview: true });
    return { shownAt, preview: keys.preview, keys: keys.keys };
  } finally {
    await close();
  }
}

const samples = { plain: { shown: [], preview: [] }, pictured: { shown: [], preview: [] } };
try {
  for (let r = 0; r < rounds; r++) {
    for (const [name, text] of [['plain', plain], ['pictured', pictured]]) {
      const result = await run(text, `pictures-${name}`);
      samples[name].shown.push(result.shownAt);
      samples[name].preview.push(...result.preview);
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

const median = (values) => percentiles(values).p50;
const plainPreview = percentiles(samples.plain.preview);
const picturedPreview = percentiles(samples.pictured.preview);
console.log(`== Local pictures: 1 MB document, ${picture} pictures from the disk vs none, ${rounds} interleaved rounds, ${count} keys each`);
console.log('document        on screen (median)   preview p50   preview p95');
for (const [name, preview] of [['without', plainPreview], ['with pictures', picturedPreview]]) {
  const key = name === 'without' ? 'plain' : 'pictured';
  console.log(`${name.padEnd(15)} ${ms(median(samples[key].shown)).padStart(18)}  ${ms(preview.p50).padStart(12)}  ${ms(preview.p95).padStart(12)}`);
}
console.log(
  `ratios (with : without)   on screen ${(median(samples.pictured.shown) / median(samples.plain.shown)).toFixed(2)}   preview p50 ${(picturedPreview.p50 / plainPreview.p50).toFixed(2)}   p95 ${(picturedPreview.p95 / plainPreview.p95).toFixed(2)}`,
);
