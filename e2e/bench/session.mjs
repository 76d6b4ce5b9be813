// One benchmark run of the real program: opens a document given on the
// command line, puts the caret where typing should happen, types one key at a
// time through WebDriver and collects latencies measured inside the page.

import { mkdtempSync, mkdirSync, readdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import { join, basename } from 'node:path';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { launch, eventually } from '../harness.mjs';
import { firstParagraph } from './docs.mjs';

const require = createRequire(resolve(import.meta.dirname, '../../ui/package.json'));
const { By, Key } = require('selenium-webdriver');

/** 200 keys of lower-case words joined by hyphens: nothing the typographer or linkify rewrites, no trailing space a paragraph would drop. */
export function typedText(count) {
  const words = ['lorem', 'ipsum', 'dolor', 'amet', 'velit', 'magna', 'nulla', 'porta'];
  let text = '';
  for (let i = 0; text.length < count; i++) text += (i ? '-' : '') + words[i % words.length];
  return text.slice(0, count);
}

function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(`const done = arguments[arguments.length - 1]; ${body}`, ...args);
}

// Installed in the page before each run of keys (again for the next run in
// the same window: the last run's observers go first). Every keydown starts a
// sample; the editor's sample ends just after the first frame painted once
// `.cm-content` changed, the preview's just after the first frame painted once
// the target paragraph shows the key. "After the frame" is a rAF callback
// followed by a message-channel hop. A 10 ms interval counts the times the
// page's thread was held for more than 50 ms (`pauses`).
const probe = String.raw`
  const [typed, where, startText, observeAttributes] = arguments;
  if (window.__benchStop) window.__benchStop();
  const article = () => document.querySelector('.preview-pane article');
  const state = window.__bench = { paint: [], preview: [], keys: 0, pauses: 0, editorDirty: false, waitingPaint: [], previewShown: 0, previewPending: [] };
  const afterPaint = (start, into) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => into.push(performance.now() - start);
    channel.port2.postMessage(0);
  });
  // The text of the paragraph being typed into, as the preview shows it.
  const target = () => {
    const root = article();
    if (!root) return null;
    if (where === 'top') {
      for (const p of root.querySelectorAll('p')) return p.textContent;
      return null;
    }
    let el = root.lastElementChild;
    // A long article ends in a spacer standing in for blocks out of view.
    while (el && el.classList.contains('preview-spacer')) el = el.previousElementSibling;
    while (el && el.tagName !== 'P' && el.lastElementChild) el = el.lastElementChild;
    return el && el.tagName === 'P' ? el.textContent : null;
  };
  const shownKeys = () => {
    const text = target();
    if (text === null || !text.startsWith(startText)) return 0;
    const part = text.slice(startText.length);
    return typed.startsWith(part) ? part.length : 0;
  };
  const checkPreview = () => {
    const shown = shownKeys();
    while (state.previewPending.length && state.previewPending[0].index < shown) {
      afterPaint(state.previewPending.shift().start, state.preview);
    }
  };
  const editorObserver = new MutationObserver(() => {
    // Keys that came faster than the page could answer all end with this change's paint.
    for (const start of state.waitingPaint.splice(0)) afterPaint(start, state.paint);
  });
  // A key that only moves the cursor may change nothing in the text's lines
  // (no active-line mark), only the cursor layer beside them.
  const watched = document.querySelector(observeAttributes ? '.cm-scroller' : '.cm-content');
  editorObserver.observe(watched, { childList: true, subtree: true, characterData: true, attributes: observeAttributes });
  const shownArticle = article();
  const previewObserver = new MutationObserver(checkPreview);
  if (shownArticle) previewObserver.observe(shownArticle, { childList: true, subtree: true, characterData: true });
  const onKey = (event) => {
    // event.timeStamp shares performance.now()'s time origin.
    state.waitingPaint.push(event.timeStamp);
    if (shownArticle) state.previewPending.push({ index: state.keys, start: event.timeStamp });
    state.keys++;
  };
  window.addEventListener('keydown', onKey, true);
  let lastTick = performance.now();
  const ticker = setInterval(() => {
    const now = performance.now();
    if (now - lastTick > 50) state.pauses++;
    lastTick = now;
  }, 10);
  window.__benchStop = () => {
    editorObserver.disconnect();
    previewObserver.disconnect();
    window.removeEventListener('keydown', onKey, true);
    clearInterval(ticker);
    window.__benchStop = null;
  };
  done(true);
`;

// The editor's view, found from its DOM (the page does not expose it).
const viewOf = `const content = document.querySelector('.cm-content');
  const view = content && content.cmTile && content.cmTile.root && content.cmTile.root.view;`;

/**
 * Starts the program (or, with `floor`, the bare editor window: { binary,
 * pageDir }, whose document.md must hold `text` already) showing `text`.
 * `settings` is stored before the program starts; `env` goes to the program;
 * `binary` runs another build of it (to compare two builds in one run).
 * With `waitPreview`, waits for the preview to show the document.
 * Returns { driver, close(), dir, pid() } (dir: the program's data home).
 */
export async function openSession(text, { label = 'bench', settings, floor, waitPreview = false, env, binary } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'velloran-bench-'));
  const file = join(folder, `${label}.md`);
  writeFileSync(file, text);
  let dir;
  if (settings) {
    dir = join(folder, 'program');
    mkdirSync(join(dir, 'data', 'com.velloran.pro'), { recursive: true });
    writeFileSync(join(dir, 'data', 'com.velloran.pro', 'settings.json'), JSON.stringify(settings, null, 2));
    // Past its first run, so no welcome dialog covers the editor.
    writeFileSync(join(dir, 'data', 'com.velloran.pro', 'first-run-done'), '');
  }
  const app = floor
    ? await launch(['--page', floor.pageDir], { binary: floor.binary, browserName: 'velloran-floor' })
    : await launch([file], { ...(dir ? { dir } : {}), env, ...(binary ? { binary } : {}) });
  const { driver } = app;
  const close = async () => {
    const pid = app.pid();
    await app.quit();
    // The program may still be writing its data folder (and the harness its
    // exit status) for a moment after the driver is gone.
    const status = await app.waitForExit?.();
    // The floor's bare window outlives the driver's session; left running, it
    // would share the machine with every later run.
    if (status === undefined && pid !== undefined) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // ended meanwhile
      }
    }
    rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  };
  try {
    const opened = await eventually(
      () =>
        driver.executeScript(
          floor
            ? `${viewOf} return !!view && view.state.doc.length === arguments[1]`
            : 'return document.querySelector(".toolbar-file .file-name")?.textContent === arguments[0] && !!document.querySelector(".cm-content")',
          basename(file),
          text.length,
        ),
      120_000,
    );
    if (!opened) throw new Error(`${floor ? 'the floor' : 'the program'} did not open ${file}`);
    if (waitPreview) {
      const rendered = await eventually(
        () => driver.executeScript('return !!document.querySelector(".preview-pane article p")'),
        180_000,
      );
      if (!rendered) throw new Error('the preview never showed the document');
    }
    return { driver, close, dir: app.dir, pid: () => app.pid() };
  } catch (error) {
    await close();
    throw error;
  }
}

/**
 * Puts the caret at the end of the first paragraph ('top') or of the document
 * ('end') through the editor's own view, and returns the text of its line
 * before the caret: the start the typed keys follow.
 */
export async function placeCaret(driver, where) {
  await driver.findElement(By.css('.cm-content')).click();
  return driver.executeScript(
    `${viewOf}
     const doc = view.state.doc;
     const line = arguments[0] === 'top' ? doc.line(3) : doc.lineAt(doc.length);
     view.dispatch({ selection: { anchor: line.to }, scrollIntoView: true });
     view.focus();
     return line.text;`,
    where,
  );
}

/**
 * Types `count` keys, one at a time, each after the last one's paint (and,
 * with `waitPreview`, its preview), into an open session whose caret is
 * placed; `startText` is the text of the line before the caret.
 * `key(i)` picks the key sent i-th (the typed text by default), and `moves`
 * says the keys only move the cursor, so a changed class in the editor's
 * lines counts as its paint too. `rest` ({ every, ms }) pauses typing for
 * `ms` after every `every` keys. With `pace` (ms),
 * a key goes every `pace` ms whether or not the last one was painted, as
 * someone typing steadily sends them, so the work of one key can delay the next.
 * Returns { paint: number[], preview: number[], keys, pauses, load: number[] }.
 */
export async function typeKeys(driver, { where, startText, count = 200, waitPreview = false, key, moves = false, rest, pace = 0 }) {
  const typed = typedText(count);
  await inPage(driver, probe, typed, where, startText, moves);
  const load = [loadavg()[0]];
  // A document so slow that the keys would take all day ends the run early;
  // the report says how many keys were typed.
  const stopAt = Date.now() + Number(process.env.BENCH_BUDGET_S ?? 300) * 1000;
  const paceStart = Date.now();
  for (let i = 0; i < count && Date.now() < stopAt; i++) {
    if (rest && i > 0 && i % rest.every === 0) await driver.sleep(rest.ms);
    if (pace > 0) {
      const due = paceStart + i * pace - Date.now();
      if (due > 0) await driver.sleep(due);
      await driver.actions().sendKeys(key ? key(i) : typed[i]).perform();
      continue;
    }
    await driver.actions().sendKeys(key ? key(i) : typed[i]).perform();
    await inPage(
      driver,
      `const [i, preview] = arguments; const s = window.__bench; const t0 = performance.now();
       (function poll() {
         const ok = s.paint.length > i && (!preview || s.preview.length > i);
         if (ok || performance.now() - t0 > 30000) done(ok); else setTimeout(poll, 1);
       })();`,
      i,
      waitPreview,
    );
  }
  // Keys typed while the preview was still busy are reported once it catches up.
  if (!waitPreview) await driver.sleep(1000);
  load.push(loadavg()[0]);
  return driver.executeScript(
    'const s = window.__bench; window.__benchStop?.(); return { paint: s.paint, preview: s.preview, keys: s.keys, pauses: s.pauses, load: arguments[0] }',
    load,
  );
}

/**
 * Opens `text` as a file in the program and types `count` keys at `where`
 * ('top': the end of the first paragraph; 'end': a new paragraph at the end).
 * With `waitPreview`, each key waits for the preview to show it (or 30 s).
 * `prepare(driver)` runs before the typing, `then(driver, keysTyped)` after it (its answer is `extra`).
 * `settings`, `env`, `key`, `moves` and `rest`: see openSession and typeKeys.
 * Returns { paint: number[], preview: number[], keys, pauses, load: number[], extra }.
 */
export async function typeInto(
  text,
  { where, count = 200, waitPreview = false, label = 'bench', prepare, then, settings, key, moves = false, env, rest } = {},
) {
  const { driver, close } = await openSession(text, { label, settings, waitPreview, env });
  try {
    // Caret: end of the first paragraph, or a fresh line at the end.
    const content = await driver.findElement(By.css('.cm-content'));
    await content.click();
    if (where === 'top') {
      const line = await driver.executeScript(
        'return [...document.querySelectorAll(".cm-line")].find((l) => l.textContent === arguments[0])',
        firstParagraph,
      );
      await line.click();
      await driver.actions().sendKeys(Key.END).perform();
    } else {
      await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
    }
    if (prepare) await prepare(driver);
    // Let start-up work (first render, diagram pass, counts) settle.
    await driver.sleep(2000);
    const run = await typeKeys(driver, { where, startText: where === 'top' ? firstParagraph : '', count, waitPreview, key, moves, rest });
    const extra = then ? await then(driver, run.keys) : undefined;
    return { ...run, extra };
  } finally {
    await close();
  }
}

/** p50 and p95 (nearest rank) of `values`, in ms. */
export function percentiles(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
  return { p50: at(0.5), p95: at(0.95), n: sorted.length };
}

export const ms = (n) => (n === undefined ? '-' : `${n.toFixed(1)} ms`);

// /proc counts CPU time in ticks of USER_HZ, a hundredth of a second on Linux.
const MS_PER_TICK = 10;

function cpuTicks(statPath) {
  // The command name may hold spaces; the fields after it are fixed.
  const stat = readFileSync(statPath, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return undefined;
  }
}

/**
 * CPU time (ms, user and system) used so far by process `pid` and all its
 * descendants (`all`), and by the main thread of its web process, where the
 * page's script, style, layout and paint run (`page`). Counted by the
 * kernel, so unlike wall time it does not grow when other programs take the
 * cores; 10 ms steps.
 */
export function cpuUse(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const parent = parentOf(entry);
    if (parent !== undefined) children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
  }
  let all = 0;
  let page = 0;
  const walk = (p) => {
    try {
      all += cpuTicks(`/proc/${p}/stat`);
      if (readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKitWebProces')) page += cpuTicks(`/proc/${p}/task/${p}/stat`);
    } catch {
      // ended meanwhile
    }
    for (const child of children.get(p) ?? []) walk(child);
  };
  walk(pid);
  return { all: all * MS_PER_TICK, page: page * MS_PER_TICK };
}
