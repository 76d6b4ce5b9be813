// What the editor's tools cost in the real program, each against the same run
// without it, in interleaved rounds (off and on take turns going first) so
// the shared machine's load falls on both alike:
// - typing at the end of a 1 MB document with WYSIWYG mark hiding on and off;
// - typing there with the find panel open on a query with thousands of
//   matches, and with it closed on the same query;
// - moving the cursor down line by line from the top with WYSIWYG on and off;
// - find next across a 1 MB document, and replace all of 50,000 matches,
//   through the find panel and through the editor's own search panel.
// Keystroke to paint (p50/p95 of all rounds' keys), command to paint
// (median); ratios on over off. Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/editorTools.mjs
// (ROUNDS, KEYSTROKES and TOOLS=wysiwyg,find,moving,commands shorten a run).
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir, loadavg } from 'node:os';
import { join } from 'node:path';
import { launch, eventually, selenium } from '../harness.mjs';
import { documentOf } from './docs.mjs';
import { typeInto, percentiles, ms } from './session.mjs';

const { By, Key } = selenium;
const rounds = Number(process.env.ROUNDS ?? 3);
const count = Number(process.env.KEYSTROKES ?? 120);
const tools = (process.env.TOOLS ?? 'wysiwyg,find,moving,commands').split(',');
const megabyte = documentOf(1024 * 1024);
// A word the benchmark document holds thousands of times.
const commonQuery = 'item';
const load = () => loadavg()[0].toFixed(1);

const editorOnly = (driver) =>
  driver.executeScript('document.querySelector(`.view-toggle [aria-label="Editor only"]`).click()');

/** Opens the find panel on `query`, closes it again unless `keepOpen`, and gives the editor back its focus and caret. */
function withFindQuery(query, keepOpen) {
  return async (driver) => {
    await editorOnly(driver);
    await driver.executeScript('document.querySelector(`.toolbar [aria-label="Find & replace"]`).click()');
    const field = await eventually(() => driver.findElement(By.css('.find-input[placeholder="Find"]')), 10_000);
    await field.sendKeys(query);
    await eventually(() => driver.executeScript('return /\\d/.test(document.querySelector(".find-count")?.textContent ?? "")'), 30_000);
    if (!keepOpen) await driver.executeScript('document.querySelector(`.find-panel button[title="Close (Esc)"]`).click()');
    // Focusing the content leaves the editor's selection where it was.
    await driver.executeScript('document.querySelector(".cm-content").focus()');
  };
}

/**
 * Runs `measure(on)` for off and on, `rounds` times, alternating which goes
 * first, and pools the samples of each side.
 */
async function interleaved(name, measure) {
  const pooled = { off: [], on: [] };
  const perRound = [];
  for (let round = 0; round < rounds; round++) {
    const order = round % 2 === 0 ? [false, true] : [true, false];
    const got = {};
    for (const on of order) {
      const run = await measure(on);
      got[on ? 'on' : 'off'] = { ...percentiles(run.paint), load: run.load };
      pooled[on ? 'on' : 'off'].push(...run.paint);
    }
    perRound.push(got);
    console.log(
      `  ${name}, round ${round + 1}: off p95 ${ms(got.off.p95)}, on p95 ${ms(got.on.p95)}, ratio ${(got.on.p95 / got.off.p95).toFixed(2)}` +
        ` (load ${got.off.load.map((l) => l.toFixed(1)).join('-')} / ${got.on.load.map((l) => l.toFixed(1)).join('-')})`,
    );
  }
  const off = percentiles(pooled.off);
  const on = percentiles(pooled.on);
  return { name, off, on };
}

const results = [];
console.log(`== Editor tools, 1 MB document, ${rounds} interleaved rounds of ${count} keys (load ${load()})`);

if (tools.includes('wysiwyg')) {
  results.push(
    await interleaved('typing at the end, WYSIWYG on : off', (on) =>
      typeInto(megabyte, { where: 'end', count, label: 'wysiwyg', prepare: editorOnly, settings: { wysiwyg: on } }),
    ),
  );
}

if (tools.includes('find')) {
  results.push(
    await interleaved(`typing at the end, find panel open : closed on "${commonQuery}"`, (on) =>
      typeInto(megabyte, { where: 'end', count, label: 'find', prepare: withFindQuery(commonQuery, on) }),
    ),
  );
}

if (tools.includes('moving')) {
  results.push(
    await interleaved('ArrowDown line by line from the top, WYSIWYG on : off', (on) =>
      typeInto(megabyte, {
        where: 'top',
        count,
        label: 'moving',
        prepare: editorOnly,
        settings: { wysiwyg: on },
        key: () => Key.ARROW_DOWN,
        moves: true,
      }),
    ),
  );
}

console.log('');
console.log('measure                                                      off p50/p95          on p50/p95         ratio p50/p95');
for (const { name, off, on } of results) {
  console.log(
    `${name.padEnd(60)} ${`${ms(off.p50)} / ${ms(off.p95)}`.padStart(20)} ${`${ms(on.p50)} / ${ms(on.p95)}`.padStart(20)}` +
      `   ${(on.p50 / off.p50).toFixed(2)} / ${(on.p95 / off.p95).toFixed(2)}`,
  );
}
if (results.length) console.log('goal: p95 ratio within 1.1');

if (tools.includes('commands')) await commandTimes();

/**
 * Find next and replace all, clicked on the find panel and on the editor's
 * own search panel in turn, in one program on one document: 50,000 lines
 * each holding the word "token" once, and one "needle" on the last line, so
 * every find next scans the whole megabyte.
 */
async function commandTimes() {
  const lines = Array.from({ length: 50_000 }, (_, i) => `line ${String(i).padStart(5, '0')} with token\n`);
  const text = lines.join('') + 'the needle\n';
  const folder = mkdtempSync(join(tmpdir(), 'velloran-bench-'));
  const file = join(folder, 'commands.md');
  writeFileSync(file, text);
  const app = await launch([file]);
  const { driver } = app;
  const script = (body, ...args) => driver.executeScript(body, ...args);
  // Clicks the button and answers the time until the frame after it is painted.
  const timeClick = (selector) =>
    driver.executeAsyncScript(
      `const [selector, done] = arguments;
       const button = document.querySelector(selector);
       const t0 = performance.now();
       button.click();
       requestAnimationFrame(() => {
         const channel = new MessageChannel();
         channel.port1.onmessage = () => done(performance.now() - t0);
         channel.port2.postMessage(0);
       });`,
      selector,
    );
  const setField = async (selector, value) => {
    const field = await driver.findElement(By.css(selector));
    // Separate calls: WebKitWebDriver keeps Control held to the end of one
    // call, so the value's letters would arrive as shortcuts (Ctrl+T, a new tab).
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
    await field.sendKeys(Key.BACK_SPACE);
    if (value) await field.sendKeys(value);
  };
  const cursorToStart = () =>
    driver.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL).perform();
  const focusEditor = () => script('document.querySelector(".cm-content").focus()');

  // Each side as the user has it: only that side's panel open.
  const panels = {
    async ours() {
      await focusEditor();
      await script('document.querySelector(".cm-search button[name=close]")?.click()');
      await script('document.querySelector(`.toolbar [aria-label="Find & replace"]`).click()');
      await driver.findElement(By.css('.find-panel'));
      if (!(await script('return !!document.querySelector(".find-input[placeholder=Replace]")'))) {
        await script('document.querySelector(".find-arrow").click()');
      }
    },
    async library() {
      await focusEditor();
      await driver.actions().keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform();
      await driver.findElement(By.css('.cm-search'));
      await eventually(() => script('return !!document.querySelector(".find-panel")'), 5_000);
      await script('document.querySelector(`.find-panel button[title="Close (Esc)"]`)?.click()');
    },
  };
  const selectors = {
    ours: { find: '.find-input[placeholder="Find"]', replace: '.find-input[placeholder="Replace"]', next: '.find-panel button[title="Next (Enter)"]', all: '.find-panel button[title="Replace all"]' },
    library: { find: '.cm-search input[name=search]', replace: '.cm-search input[name=replace]', next: '.cm-search button[name=next]', all: '.cm-search button[name=replaceAll]' },
  };
  const times = { ours: { next: [], all: [] }, library: { next: [], all: [] } };
  const loads = [load()];
  try {
    const opened = await eventually(() => script('return !!document.querySelector(".cm-content")'), 120_000);
    if (!opened) throw new Error('the program did not open the document');
    await editorOnly(driver);
    await driver.sleep(2000);
    for (let round = 0; round < rounds; round++) {
      for (const side of round % 2 === 0 ? ['ours', 'library'] : ['library', 'ours']) {
        await panels[side]();
        const s = selectors[side];
        await setField(s.find, 'needle');
        await setField(s.replace, '');
        await focusEditor();
        await cursorToStart();
        for (let i = 0; i < 10; i++) times[side].next.push(await timeClick(s.next));
        // Token to mark and back: 50,000 matches each way.
        for (const [from, to] of [['token', 'mark'], ['mark', 'token']]) {
          await setField(s.find, from);
          await setField(s.replace, to);
          times[side].all.push(await timeClick(s.all));
          const replaced = await eventually(
            () => script('return document.querySelector(".cm-content").textContent.includes(arguments[0])', `with ${to}`),
            30_000,
          );
          if (!replaced) throw new Error(`replace all of ${from} did not happen on the ${side} panel`);
        }
      }
    }
    loads.push(load());
  } finally {
    await app.quit();
    rmSync(folder, { recursive: true, force: true });
  }
  const median = (values) => percentiles(values).p50;
  console.log('');
  console.log(`== Find next across 1 MB and replace all of 50,000 matches, command to paint, median (load ${loads.join('-')})`);
  for (const command of ['next', 'all']) {
    const ours = median(times.ours[command]);
    const library = median(times.library[command]);
    console.log(
      `${command === 'next' ? 'find next  ' : 'replace all'}  find panel ${ms(ours).padStart(10)}   editor's own panel ${ms(library).padStart(10)}   ratio ${(ours / library).toFixed(2)}` +
        `   (${times.ours[command].length} / ${times.library[command].length} runs)`,
    );
  }
}
