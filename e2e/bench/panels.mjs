// The side panes in the real program. Measures, asserts nothing.
//
// 1. The vault pane on a generated 20,000-file vault against a 100-file one
//    (VAULT_NOTES=100000: 100,000 against 1,000): from a click on the Vault
//    button to the first rows painted, from a key typed in the filter to the
//    narrowed list painted, a refresh's listing and a content search, and the
//    page's longest pause during each. Both programs run side by side and are
//    measured in alternating rounds, so load falls on both.
// 2. Typing at the end of a 1 MB document with the outline and AI panes open
//    against both closed, in split view and with the editor alone, the two
//    launches alternating.
//
// Run under an X server: xvfb-run -a node e2e/bench/panels.mjs (VELLORAN_BINARY
// picks the program; VAULT or VAULT_NOTES the generated vault, SMALL_NOTES the one beside it; ROUNDS (vault),
// TYPING_ROUNDS, KEYSTROKES, VIEWS=split,editor and PARTS=vault,typing set a run's length).
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { launch, eventually, binary, selenium } from '../harness.mjs';
import { documentOf } from './docs.mjs';
import { defaultShape, generateVault, vaultNotes, vaultPath } from './benchVault.mjs';
import { typeInto, percentiles, ms } from './session.mjs';

const { By, Key } = selenium;
const rounds = Number(process.env.ROUNDS ?? 8);
const typingRounds = Number(process.env.TYPING_ROUNDS ?? 1);
const keystrokes = Number(process.env.KEYSTROKES ?? 200);
const views = (process.env.VIEWS ?? 'split,editor').split(',');
const parts = (process.env.PARTS ?? 'vault,typing').split(',');
const load = () => loadavg()[0].toFixed(1);
const ratio = (a, b) => (a / b).toFixed(2);

// ---- 1. Vault pane ---------------------------------------------------------

// SMALL_NOTES picks the vault the large one (benchVault.mjs) is measured
// against: 100 files cut from it, or 1,000 generated alike beside 100,000.
const bigNotes = vaultNotes;
const smallNotes = Number(process.env.SMALL_NOTES ?? (bigNotes >= 100000 ? 1000 : 100));
const bigVault = vaultPath();
const smallVault = defaultShape ? `${bigVault}-100` : vaultPath(smallNotes);
const count = (n) => n.toLocaleString('en-GB');
const bigName = `${count(bigNotes)} files`;
const smallName = `${count(smallNotes)} files`;
// Words of the generated notes: one on many lines, one on none (a search then reads all the files it may).
const queries = { common: 'project', absent: 'zanzibar quokka' };

/** The host benchmark's vault, and the small one: generated alike, or for the default shape 100 files cut from it. */
function makeVaults() {
  const walkOrder = `${bigVault}.walk-order`;
  generateVault(bigVault, bigNotes, walkOrder);
  if (!defaultShape) return generateVault(smallVault, smallNotes);
  if (!existsSync(join(smallVault, '.ready'))) {
    rmSync(smallVault, { recursive: true, force: true });
    for (const path of readFileSync(walkOrder, 'utf8').split('\n').filter(Boolean).slice(0, 100)) {
      const target = join(smallVault, relative(bigVault, path));
      mkdirSync(dirname(target), { recursive: true });
      cpSync(path, target);
    }
    mkdirSync(join(smallVault, '.ready'));
  }
}

// Installed in the page: a click on the Vault button while the pane is closed
// starts an "open" sample, a key in the filter box a "filter" sample, Enter a
// "search" sample; each ends just after the first frame painted once the pane
// changed. A click on Refresh starts a "listing" sample, which ends when the
// listing's answer reached the page (its rows look the same). A 10 ms ticker
// keeps the longest pause of the page's thread since `state.begin()`: WebKitGTK
// reports no long tasks.
const probe = String.raw`
  const state = window.__panesBench = { open: [], filter: [], search: [], listing: [], openAt: null, filterAt: null, searchAt: null,
    listingAt: null, listings: 0, sampleFilter: false, lastTick: performance.now(), maxGap: 0 };
  state.begin = () => { state.maxGap = 0; state.lastTick = performance.now(); };
  setInterval(() => {
    const now = performance.now();
    state.maxGap = Math.max(state.maxGap, now - state.lastTick);
    state.lastTick = now;
  }, 10);
  const afterPaint = (start, into) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => into.push(performance.now() - start);
    channel.port2.postMessage(0);
  });
  document.addEventListener('click', (event) => {
    if (event.target.closest('.toolbar [aria-label="Vault"]') && !document.querySelector('.vault-pane')) state.openAt = event.timeStamp;
  }, true);
  document.addEventListener('keydown', (event) => {
    if (!event.target.closest || !event.target.closest('.vault-search')) return;
    if (event.key === 'Enter') state.searchAt = event.timeStamp;
    else if (state.sampleFilter) state.filterAt = event.timeStamp;
  }, true);
  new MutationObserver(() => {
    if (state.openAt !== null && document.querySelector('.vault-list li button')) {
      afterPaint(state.openAt, state.open);
      state.openAt = null;
    }
    if (state.filterAt !== null && document.querySelector('.vault-list li')) {
      afterPaint(state.filterAt, state.filter);
      state.filterAt = null;
    }
    if (state.searchAt !== null && document.querySelector('.vault-results li')) {
      afterPaint(state.searchAt, state.search);
      state.searchAt = null;
    }
  }).observe(document.querySelector('.workspace'), { childList: true, subtree: true, characterData: true });
  // The page's own channel, passed through, to see when a listing's answer
  // arrives: the host's channels are frozen, the page asks for its transport on every call.
  const host = window.__velloranHost;
  const text = (failure) => { throw failure instanceof Error ? failure.message : String(failure); };
  window.__velloranTransport = {
    invoke: (command, args) => {
      const answer = host.invoke(JSON.stringify({ command, args })).catch(text);
      if (command === 'list_vault_files' || command === 'list_vault_batches') state.listings++;
      if ((command === 'list_vault_files' || command === 'list_vault_batches') && state.listingAt !== null) {
        const start = state.listingAt;
        state.listingAt = null;
        answer.then(() => state.listing.push(performance.now() - start), () => {});
      }
      return answer;
    },
    shell: (op, args) => host.shell(JSON.stringify({ op, args })).catch(text),
    listen: async (event, handler) => window.__velloranEvents.listen(event, handler),
    held: (event) => window.__velloranEvents?.held?.(event) === true,
  };
`;

async function startWithVault(root) {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-bench-panes-'));
  for (const sub of ['home', 'data', 'config', 'cache']) mkdirSync(join(dir, sub), { recursive: true });
  // No welcome dialog over the toolbar.
  mkdirSync(join(dir, 'data', 'com.velloran.pro'), { recursive: true });
  writeFileSync(join(dir, 'data', 'com.velloran.pro', 'first-run-done'), '1');
  execFileSync(join(dirname(binary), 'host-invoke'), ['set_vault_root', JSON.stringify({ root })], {
    env: { ...process.env, HOME: join(dir, 'home'), XDG_DATA_HOME: join(dir, 'data'), XDG_CONFIG_HOME: join(dir, 'config') },
  });
  const app = await launch([], { dir });
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 90_000 });
  const button = () => driver.findElement(By.css('.toolbar [aria-label="Vault"]'));
  await eventually(() => button().then(() => true), 60_000);
  // The listing is read when the page starts; wait for it once, then close the pane.
  await button().then((b) => b.click());
  const listed = await eventually(() => driver.executeScript('return !!document.querySelector(".vault-list li button")'), 300_000);
  if (!listed) throw new Error(`the vault ${root} was never listed`);
  const files = await driver.executeScript('return document.querySelector(".vault-list").scrollHeight');
  await button().then((b) => b.click());
  await driver.executeScript(probe);
  return { app, driver, dir, button, files, pauses: { open: [], filter: [], listing: [], search: [] } };
}

/** Waits until the page has taken `count` samples of `kind`. */
const samplesReach = (driver, kind, count) =>
  driver.executeAsyncScript(
    `const [kind, count, done] = arguments; const t0 = performance.now();
     (function poll() { if (window.__panesBench[kind].length >= count || performance.now() - t0 > 60000) done(window.__panesBench[kind].length); else setTimeout(poll, 5); })();`,
    kind,
    count,
  );

const filterKeys = ['1', '2', '3', Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE];
const sampleCount = (driver, kind) => driver.executeScript(`return window.__panesBench.${kind}.length`);
const beginPause = (driver) => driver.executeScript('window.__panesBench.begin()');
// Read after a short rest, so work that follows the sample's paint counts too.
const endPause = async (side, kind, restMs) => {
  await side.driver.sleep(restMs);
  side.pauses[kind].push(await side.driver.executeScript('return window.__panesBench.maxGap'));
};

/** Runs `act` and waits for the sample of `kind` it starts. */
async function sample(side, kind, act, restMs) {
  const before = (await sampleCount(side.driver, kind)) + 1;
  await beginPause(side.driver);
  await act();
  await samplesReach(side.driver, kind, before);
  await endPause(side, kind, restMs);
}

async function vaultRound(side) {
  const { driver, button } = side;
  for (let i = 0; i < 3; i++) {
    await sample(side, 'open', () => button().then((b) => b.click()), 200);
    if (i < 2) {
      await button().then((b) => b.click());
      await driver.sleep(200);
    }
  }
  const input = await driver.findElement(By.css('.vault-search input'));
  await input.click();
  await driver.executeScript('window.__panesBench.sampleFilter = true');
  for (const key of filterKeys) await sample(side, 'filter', () => driver.actions().sendKeys(key).perform(), 100);
  await driver.executeScript('window.__panesBench.sampleFilter = false');

  const refresh = () =>
    driver.executeScript('window.__panesBench.listingAt = performance.now(); document.querySelector(\'.vault-pane [title="Refresh"]\').click()');
  await sample(side, 'listing', refresh, 500);

  for (const query of Object.values(queries)) {
    await driver.actions().sendKeys(query).perform();
    await driver.sleep(200);
    await sample(side, 'search', () => driver.actions().sendKeys(Key.ENTER).perform(), 200);
    await driver.findElement(By.css('.vault-search-clear')).then((b) => b.click());
    await driver.sleep(200);
    await input.click();
  }
  await button().then((b) => b.click());
  await driver.sleep(200);
}

async function benchVault() {
  makeVaults();
  const sides = { [bigName]: await startWithVault(bigVault), [smallName]: await startWithVault(smallVault) };
  const loads = [load()];
  try {
    for (let round = 0; round < rounds; round++) {
      const order = round % 2 ? [smallName, bigName] : [bigName, smallName];
      for (const name of order) await vaultRound(sides[name]);
    }
    loads.push(load());
    const figures = {};
    for (const [name, side] of Object.entries(sides)) {
      const samples = await side.driver.executeScript(
        'const s = window.__panesBench; return { open: s.open, filter: s.filter, listing: s.listing, search: s.search, listings: s.listings }',
      );
      // Searches alternate between the common word and the absent one.
      const common = samples.search.filter((_, i) => i % 2 === 0);
      const absent = samples.search.filter((_, i) => i % 2 === 1);
      figures[name] = {
        open: percentiles(samples.open),
        filter: percentiles(samples.filter),
        listing: percentiles(samples.listing),
        common: percentiles(common),
        absent: percentiles(absent),
        listings: samples.listings,
        pause: Object.fromEntries(Object.entries(side.pauses).map(([kind, gaps]) => [kind, Math.max(...gaps)])),
      };
    }
    console.log(`== Vault pane: ${bigName} against ${smallName}, ${rounds} alternating rounds (load ${loads.join(' → ')})`);
    console.log('vault           open p50   open p95 filter p50 filter p95 listing p50 search common p50 search absent p50');
    for (const [name, f] of Object.entries(figures)) {
      console.log(
        `${name.padEnd(14)} ${ms(f.open.p50).padStart(10)} ${ms(f.open.p95).padStart(10)} ${ms(f.filter.p50).padStart(10)} ${ms(f.filter.p95).padStart(10)} ${ms(f.listing.p50).padStart(11)} ${ms(f.common.p50).padStart(17)} ${ms(f.absent.p50).padStart(17)}`,
      );
    }
    console.log('longest pause of the page (10 ms ticker): open, filter, listing (refresh), search');
    for (const [name, f] of Object.entries(figures)) {
      console.log(`${name.padEnd(14)} ${['open', 'filter', 'listing', 'search'].map((kind) => ms(f.pause[kind]).padStart(10)).join(' ')}`);
    }
    // Listings the page asked for besides the refreshes: it reads the folder again whenever the window gets the focus.
    console.log(`listings asked for: ${Object.entries(figures).map(([name, f]) => `${name} ${f.listings}`).join(', ')} (refreshes: ${rounds} each)`);
    const [big, small] = [figures[bigName], figures[smallName]];
    console.log(
      `ratio ${bigName} : ${smallName}: open p50 ${ratio(big.open.p50, small.open.p50)}, p95 ${ratio(big.open.p95, small.open.p95)}; ` +
        `filter p50 ${ratio(big.filter.p50, small.filter.p50)}, p95 ${ratio(big.filter.p95, small.filter.p95)}; ` +
        `listing p50 ${ratio(big.listing.p50, small.listing.p50)}`,
    );
    console.log('goal: open p95 within 1.5, filter p95 within 1.2; no pause over 50 ms');
  } finally {
    for (const side of Object.values(sides)) {
      await side.app.quit();
      try {
        rmSync(side.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
      } catch {
        // WebKit's helpers may still be writing a cache; left for the system's cleanup
      }
    }
  }
}

// ---- 2. Typing with the outline and AI panes -------------------------------

const viewButtons = { split: null, editor: 'Editor only' };
const clickAll = (driver, labels) =>
  driver.executeScript(
    'for (const label of arguments[0]) document.querySelector(`.toolbar [aria-label="${label}"]`).click()',
    labels,
  );

async function benchTyping() {
  const text = documentOf(1024 * 1024);
  const results = {};
  const loads = [load()];
  for (let round = 0; round < typingRounds; round++) {
    for (const view of views) {
      const states = round % 2 ? ['open', 'closed'] : ['closed', 'open'];
      for (const panes of states) {
        const labels = [...(viewButtons[view] ? [viewButtons[view]] : []), ...(panes === 'open' ? ['Outline', 'AI tools'] : [])];
        const run = await typeInto(text, {
          where: 'end',
          count: keystrokes,
          label: `panes-${panes}`,
          prepare: labels.length ? (driver) => clickAll(driver, labels) : undefined,
        });
        const key = `${view}|${panes}`;
        results[key] = [...(results[key] ?? []), ...run.paint];
      }
    }
  }
  loads.push(load());
  console.log(`== Typing at the end of 1 MB, ${keystrokes} keys a run: outline and AI panes open against closed (load ${loads.join(' → ')})`);
  console.log('view     panes        p50        p95  samples');
  for (const [key, paint] of Object.entries(results)) {
    const [view, panes] = key.split('|');
    const p = percentiles(paint);
    console.log(`${view.padEnd(8)} ${panes.padEnd(7)} ${ms(p.p50).padStart(10)} ${ms(p.p95).padStart(10)}  ${String(p.n).padStart(7)}`);
  }
  for (const view of views) {
    const open = percentiles(results[`${view}|open`]);
    const closed = percentiles(results[`${view}|closed`]);
    console.log(`ratio open : closed (${view}): p50 ${ratio(open.p50, closed.p50)}, p95 ${ratio(open.p95, closed.p95)}`);
  }
  console.log('goal: p95 ratio within 1.1');
}

if (parts.includes('vault')) await benchVault();
if (parts.includes('typing')) await benchTyping();
