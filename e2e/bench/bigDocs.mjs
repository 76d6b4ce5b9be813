// Big documents in the real program: 1 MB, 10 MB and 50 MB of the benchmark
// Markdown, each handed to a freshly started window (split view, outline open)
// the way a later start hands one over. For each size: the time from the
// hand-over to the text shown, the outline's count and the preview's first
// paragraph; the longest hold of the page's thread after the text is shown
// (a 10 ms interval ticker, as the typing probe has); a key's paint alone
// and a key typed just after Ctrl+S; the delay until the journal holds a
// typed word; Replace all over one phrase per section. 10 MB is set against
// 1 MB where a ratio says something. Measures, asserts nothing.
// SIZES=1MB,10MB picks sizes; ROUNDS (default 9) sets keys per kind.
// Run under an X server: xvfb-run -a node e2e/bench/bigDocs.mjs
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, eventually } from '../harness.mjs';
import { documentOf, firstParagraph } from './docs.mjs';
import { percentiles, placeCaret, ms } from './session.mjs';

const require = createRequire(resolve(import.meta.dirname, '../../ui/package.json'));
const { By, Key } = require('selenium-webdriver');

const MB = 1024 * 1024;
const rounds = Number(process.env.ROUNDS ?? 9);
const all = [['1 MB', MB], ['10 MB', 10 * MB], ['50 MB', 50 * MB]];
const wanted = process.env.SIZES?.split(',');
const settings = JSON.stringify({ startupView: process.env.VIEW ?? 'split', outlineOpenByDefault: process.env.OUTLINE !== '0' });

function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; ${body}`, ...args);
}

// Watches the page from before the hand-over: every frame notes the first
// time each sign of the document shows, and a 10 ms interval notes every gap
// over 20 ms with when it ended. Keys: each keydown starts a sample that ends
// after the first frame painted once `.cm-content` changed.
const probe = String.raw`
  const [name, headings] = arguments;
  const state = window.__big = { shown: {}, gaps: [], keys: [], waiting: null, toasts: [] };
  const afterPaint = (start, into) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => into.push(performance.now() - start);
    channel.port2.postMessage(0);
  });
  const mark = (what) => { if (state.shown[what] === undefined) state.shown[what] = performance.now(); };
  const frame = () => {
    if (document.querySelector('.toolbar-file .file-name')?.textContent === name
        && document.querySelector('.cm-content')?.textContent.includes('Benchmark document')) mark('text');
    if (document.querySelector('.outline-pane .pane-count')?.textContent === String(headings)) mark('outline');
    const article = document.querySelector('.preview-pane article');
    if (state.shown.text !== undefined && article && article.textContent.includes(${JSON.stringify(firstParagraph)})
        && article.textContent.includes('Section 0')) mark('preview');
    const toast = document.querySelector('.toast')?.textContent;
    if (toast && !state.toasts.includes(toast)) state.toasts.push(toast);
    state.raf = requestAnimationFrame(frame);
  };
  state.raf = requestAnimationFrame(frame);
  let last = performance.now();
  state.ticker = setInterval(() => {
    const now = performance.now();
    if (now - last > 20) state.gaps.push([now, now - last]);
    last = now;
  }, 10);
  let observer = null;
  state.watchKeys = () => {
    observer = new MutationObserver(() => {
      if (state.waiting === null) return;
      const start = state.waiting;
      state.waiting = null;
      afterPaint(start, state.keys);
    });
    observer.observe(document.querySelector('.cm-content'), { childList: true, subtree: true, characterData: true });
    window.addEventListener('keydown', (event) => {
      if (event.key.length === 1 && !event.ctrlKey) state.waiting = event.timeStamp;
    }, true);
  };
  state.stop = () => { clearInterval(state.ticker); cancelAnimationFrame(state.raf); observer?.disconnect(); };
  state.t0 = performance.now();
  done(state.t0);
`;

const viewOf = `const content = document.querySelector('.cm-content');
  const view = content && content.cmTile && content.cmTile.root && content.cmTile.root.view;`;

/** Every journal entry's text in the program's data folder. */
function journaled(dir) {
  const recovery = join(dir, 'data', 'com.velloran.pro', 'recovery');
  if (!existsSync(recovery)) return [];
  const texts = [];
  for (const folder of readdirSync(recovery)) {
    let names = [];
    try {
      names = readdirSync(join(recovery, folder));
    } catch {
      continue;
    }
    for (const name of names.filter((n) => n.endsWith('.json') && !n.startsWith('.'))) {
      try {
        texts.push(JSON.parse(readFileSync(join(recovery, folder, name), 'utf8')).content);
      } catch {
        // Replaced while read: the next poll sees the new one.
      }
    }
  }
  return texts;
}

const longest = (gaps, from, to = Infinity) => Math.max(0, ...gaps.filter(([end, gap]) => end - gap >= from - 50 && end <= to).map(([, gap]) => gap));

async function measure(label, bytes) {
  const work = mkdtempSync(join(tmpdir(), 'velloran-bench-big-'));
  const text = documentOf(bytes);
  const name = `big-${label.replace(' ', '')}.md`;
  const file = join(work, name);
  writeFileSync(file, text);
  const headings = (text.match(/^#{1,6} /gm) ?? []).length;
  const app = await launch([], { settings });
  const { driver } = app;
  const result = { label, bytes: text.length, load: [loadavg()[0]] };
  try {
    await eventually(() => driver.executeScript('return !!document.querySelector(".cm-content")'), 60_000);
    await sleep(1500);
    // The floor: the longest hold of the idle window, the same ticker, the same load.
    const idleFrom = await inPage(driver, probe, name, headings);
    await sleep(3000);
    result.floor = longest(await driver.executeScript('return window.__big.gaps'), idleFrom);
    const t0 = await driver.executeScript('return performance.now()');
    await driver.executeScript(`window.__velloranEvents.dispatch('file://open-external', [arguments[0]])`, file);
    const big = bytes >= 50 * MB;
    const signs = big ? ['text'] : ['text', 'outline', 'preview'];
    await eventually(
      () => driver.executeScript('return arguments[0].every((s) => window.__big.shown[s] !== undefined)', signs),
      240_000,
    );
    // What follows the text settles: the window is watched for a while longer.
    await sleep(big ? 8000 : 5000);
    const seen = await driver.executeScript('return { shown: window.__big.shown, gaps: window.__big.gaps, toasts: window.__big.toasts }');
    result.opened = Object.fromEntries(Object.entries(seen.shown).map(([k, v]) => [k, v - t0]));
    result.pauseAfterText = longest(seen.gaps, seen.shown.text);
    result.toasts = seen.toasts;
    result.previewShown = await driver.executeScript('return !!document.querySelector(".preview-pane")');
    if (process.env.GAPS) {
      console.log(`${label} shown ${JSON.stringify(result.opened)}; idle floor ${result.floor.toFixed(0)} ms, longest after text ${result.pauseAfterText.toFixed(0)} ms (${(result.pauseAfterText / result.floor).toFixed(1)}x)`);
      console.log(`${label} gaps over 100 ms (end, length): ${seen.gaps.filter(([, g]) => g > 100).map(([e, g]) => `${(e - t0).toFixed(0)}:${g.toFixed(0)}`).join(' ')}`);
    }
    if (process.env.OPEN_ONLY) return result;

    // Keys: alone, then each just after Ctrl+S, interleaved.
    await placeCaret(driver, 'top');
    await driver.executeScript('window.__big.watchKeys()');
    await sleep(500);
    const plain = [];
    const saving = [];
    const keyOnce = async (into, withSave) => {
      const before = await driver.executeScript('return window.__big.keys.length');
      if (withSave) {
        await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).sendKeys('x').perform();
      } else {
        await driver.actions().sendKeys('x').perform();
      }
      const ok = await eventually(() => driver.executeScript('return window.__big.keys.length > arguments[0]', before), 60_000);
      if (ok) into.push(await driver.executeScript('return window.__big.keys[window.__big.keys.length - 1]'));
      // A save's toast and write are over before the next round.
      await sleep(withSave ? 1500 : 300);
    };
    for (let i = 0; i < rounds; i++) {
      await keyOnce(plain, false);
      await keyOnce(saving, true);
    }
    await driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    result.plain = percentiles(plain);
    result.saving = percentiles(saving);
    const saved = await eventually(() => readFileSync(file, 'utf8').includes(`${firstParagraph}${'x'.repeat(rounds * 2)}`), 30_000);
    result.savedIntact = saved && readFileSync(file, 'utf8') === text.replace(firstParagraph, firstParagraph + 'x'.repeat(rounds * 2));

    if (!big) {
      // The journal: a word typed after a rest, until an entry holds it.
      const word = 'journalword';
      await driver.actions().sendKeys(word).perform();
      const sent = performance.now();
      let kept = Infinity;
      while (performance.now() - sent < 60_000) {
        if (journaled(app.dir).some((t) => t.includes(firstParagraph + 'x'.repeat(rounds * 2) + word))) {
          kept = performance.now() - sent;
          break;
        }
        await sleep(50);
      }
      result.journal = kept;

      // Replace all: one phrase per section.
      const gapsFrom = await driver.executeScript('return performance.now()');
      await driver.actions().keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform();
      const find = await driver.wait(async () => (await driver.findElements(By.css('.find-panel input[aria-label="Find"]')))[0], 10_000);
      await find.sendKeys('second row');
      const toggle = await driver.findElements(By.css('.find-panel button[aria-label="Show replace"]'));
      if (toggle.length) await toggle[0].click();
      const replace = await driver.wait(async () => (await driver.findElements(By.css('.find-panel input[aria-label="Replace"]')))[0], 10_000);
      await replace.sendKeys('2nd row');
      await sleep(1000);
      const button = await driver.findElement(By.css('.find-panel button[aria-label="Replace all"]'));
      result.replace = await driver.executeAsyncScript(
        `const [button, done] = arguments;
         ${viewOf}
         const t0 = performance.now();
         button.click();
         const poll = () => {
           if (!view.state.doc.toString().includes('second row')) {
             requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0)));
           } else if (performance.now() - t0 > 60000) done(-1);
           else setTimeout(poll, 5);
         };
         poll();`,
        button,
      );
      await sleep(2000);
      const gaps = await driver.executeScript('return window.__big.gaps');
      result.pauseFindReplace = longest(gaps, gapsFrom);
    }
    await driver.executeScript('window.__big.stop()');
  } finally {
    result.load.push(loadavg()[0]);
    await app.quit();
    await app.waitForExit?.();
    rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
  return result;
}

const results = [];
for (const [label, bytes] of all.filter(([n]) => !wanted || wanted.includes(n.replace(' ', '')))) {
  results.push(await measure(label, bytes));
}

if (process.env.OPEN_ONLY) process.exit(0);
const fmt = (n) => (n === undefined ? '-' : Number.isFinite(n) ? `${n.toFixed(0)} ms` : 'never');
console.log('== Big documents handed to a fresh window (split view, outline open)');
console.log('size    text      outline   preview   longest pause after text (idle floor)   key p50/p95        key after Ctrl+S p50/p95   save:plain p50  saved  journal   replace all  pause  load');
for (const r of results) {
  console.log(
    [
      r.label.padEnd(6),
      fmt(r.opened.text).padStart(8),
      fmt(r.opened.outline).padStart(9),
      fmt(r.opened.preview).padStart(9),
      `${fmt(r.pauseAfterText)} (${fmt(r.floor)})`.padStart(37),
      `${ms(r.plain.p50)} ${ms(r.plain.p95)}`.padStart(18),
      `${ms(r.saving.p50)} ${ms(r.saving.p95)}`.padStart(26),
      (r.saving.p50 / r.plain.p50).toFixed(2).padStart(15),
      String(r.savedIntact).padStart(6),
      fmt(r.journal).padStart(9),
      fmt(r.replace).padStart(12),
      fmt(r.pauseFindReplace).padStart(6),
      r.load.map((l) => l.toFixed(1)).join('-'),
    ].join(' '),
  );
  if (r.toasts.length) console.log(`  ${r.label} toasts: ${r.toasts.map((t) => JSON.stringify(t)).join(', ')}; preview pane present: ${r.previewShown}`);
}
const one = results.find((r) => r.label === '1 MB');
const ten = results.find((r) => r.label === '10 MB');
if (one && ten) {
  const ratio = (k) => (ten.opened[k] / one.opened[k]).toFixed(1);
  console.log(
    `10 MB : 1 MB  text ${ratio('text')}, outline ${ratio('outline')}, preview ${ratio('preview')}, key p50 ${(ten.plain.p50 / one.plain.p50).toFixed(2)}, journal ${(ten.journal / one.journal).toFixed(1)}, replace all ${(ten.replace / one.replace).toFixed(1)} (size ratio ${(ten.bytes / one.bytes).toFixed(1)})`,
  );
}
console.log('goals: longest pause after the text under 200 ms at 50 MB; key after Ctrl+S near a key alone; 10 MB keys under 50 ms');
