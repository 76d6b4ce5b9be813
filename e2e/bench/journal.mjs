// How soon typed text reaches the crash-recovery journal, in the real program
// with both cores kept busy by other work (BURNERS busy processes, 2 by
// default): after typing rests (a word, then nothing: the delay from the last
// key's delivery to the journal entry holding it, SAMPLES times) and during
// unbroken typing (a key every 100 ms for TYPING_S seconds: the longest time
// the journal went without the newest text). Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/journal.mjs
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { launch, eventually } from '../harness.mjs';
import { percentiles, ms } from './session.mjs';

const require = createRequire(resolve(import.meta.dirname, '../../ui/package.json'));
const { By, Key } = require('selenium-webdriver');

const samples = Number(process.env.SAMPLES ?? 20);
const typingSeconds = Number(process.env.TYPING_S ?? 20);
const burners = Number(process.env.BURNERS ?? 2);

/** Every journal entry's text, whatever instance folder holds it. */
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

/** Resolves with the time (ms, performance.now) at which the journal first satisfies `holds`. */
function whenJournal(dir, holds, timeoutMs = 30_000) {
  const started = performance.now();
  return new Promise((done) => {
    const poll = () => {
      if (journaled(dir).some(holds)) return done(performance.now());
      if (performance.now() - started > timeoutMs) return done(Infinity);
      setTimeout(poll, 10);
    };
    poll();
  });
}

const folder = mkdtempSync(join(tmpdir(), 'velloran-bench-journal-'));
const file = join(folder, 'journal.md');
writeFileSync(file, '# Journal\n\nSaved.\n');
const busy = Array.from({ length: burners }, () => spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
const app = await launch([file]);
const { driver } = app;
try {
  const opened = await eventually(
    () => driver.executeScript('return document.querySelector(".toolbar-file .file-name")?.textContent === "journal.md"'),
    120_000,
  );
  if (!opened) throw new Error('the program did not open the document');
  await eventually(() => driver.findElement(By.css('.cm-content')).click().then(() => true), 60_000);
  await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();

  const rested = [];
  const loads = [];
  for (let i = 0; i < samples; i++) {
    const word = ` rest${i}`;
    await driver.actions().sendKeys(word).perform();
    const sent = performance.now();
    const kept = await whenJournal(app.dir, (text) => text.endsWith(word));
    rested.push(kept - sent);
    loads.push(loadavg()[0]);
    // The next word starts once this one is kept, so each sample is a fresh rest.
  }

  // Unbroken typing: the journal is looked at every 10 ms; a gap is the time
  // from a key to the first entry holding it or anything later, for the key
  // that waited longest.
  const sentAt = [];
  let newestKept = -1;
  let longest = 0;
  let stopped = false;
  const watcher = (async () => {
    while (!stopped) {
      const texts = journaled(app.dir);
      const now = performance.now();
      for (let k = sentAt.length - 1; k > newestKept; k--) {
        if (texts.some((t) => t.includes(`k${k}.`))) {
          for (let j = newestKept + 1; j <= k; j++) longest = Math.max(longest, now - sentAt[j]);
          newestKept = k;
          break;
        }
      }
      await new Promise((r) => setTimeout(r, 10));
    }
  })();
  const end = performance.now() + typingSeconds * 1000;
  for (let k = 0; performance.now() < end; k++) {
    await driver.actions().sendKeys(` k${k}.`).perform();
    sentAt.push(performance.now());
    await new Promise((r) => setTimeout(r, 100));
  }
  // Keys never kept while typing went on count up to the end of typing.
  const typingEnd = performance.now();
  stopped = true;
  await watcher;
  for (let j = newestKept + 1; j < sentAt.length; j++) longest = Math.max(longest, typingEnd - sentAt[j]);

  const r = percentiles(rested);
  console.log(
    `== Crash recovery journal delay, ${burners} busy processes (load average ${Math.min(...loads).toFixed(1)}-${Math.max(...loads).toFixed(1)}, now ${loadavg()[0].toFixed(1)})`,
  );
  console.log(`after a rest (${r.n} words): p50 ${ms(r.p50)}, p95 ${ms(r.p95)}, max ${ms(Math.max(...rested))}; goal: p95 within 1 s`);
  console.log(`typing without a rest for ${typingSeconds} s: longest wait for the journal ${ms(longest)}; goal: within 5 s`);
} finally {
  for (const child of busy) child.kill();
  await app.quit();
  rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}
