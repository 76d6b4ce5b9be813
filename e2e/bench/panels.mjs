// The side panes in the real program. Measures, asserts nothing.
//
// 1. The vault pane on a generated 20,000-file vault against a 100-file one:
//    from a click on the Vault button to the first rows painted, and from a key
//    typed in the filter to the narrowed list painted. Both programs run side
//    by side and are measured in alternating rounds, so load falls on both.
// 2. Typing at the end of a 1 MB document with the outline and AI panes open
//    against both closed, in split view and with the editor alone, the two
//    launches alternating.
//
// Run under an X server: xvfb-run -a node e2e/bench/panels.mjs (VELLORAN_BINARY
// picks the program; VAULT the generated vault's folder; ROUNDS (vault),
// TYPING_ROUNDS, KEYSTROKES, VIEWS=split,editor and PARTS=vault,typing set a run's length).
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { launch, eventually, binary, selenium } from '../harness.mjs';
import { documentOf } from './docs.mjs';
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

const bigVault = process.env.VAULT ?? join(process.env.TMPDIR ?? tmpdir(), 'velloran-bench-vault');
const smallVault = `${bigVault}-100`;

/** The host benchmark's 20,000-file vault, and a 100-file vault cut from it. */
function makeVaults() {
  const walkOrder = `${bigVault}.walk-order`;
  execFileSync(join(dirname(binary), 'bench', 'vault_bench'), [`--vault=${bigVault}`, `--walk-order=${walkOrder}`, '--generate-only'], {
    stdio: 'inherit',
  });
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
// starts an "open" sample, a key in the filter box a "filter" sample; each ends
// just after the first frame painted once the pane changed.
const probe = String.raw`
  const state = window.__panesBench = { open: [], filter: [], openAt: null, filterAt: null };
  const afterPaint = (start, into) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => into.push(performance.now() - start);
    channel.port2.postMessage(0);
  });
  document.addEventListener('click', (event) => {
    if (event.target.closest('.toolbar [aria-label="Vault"]') && !document.querySelector('.vault-pane')) state.openAt = event.timeStamp;
  }, true);
  document.addEventListener('keydown', (event) => {
    if (event.target.closest && event.target.closest('.vault-search')) state.filterAt = event.timeStamp;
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
  }).observe(document.querySelector('.workspace'), { childList: true, subtree: true, characterData: true });
`;

async function startWithVault(root) {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-bench-panes-'));
  for (const sub of ['home', 'data', 'config', 'cache']) mkdirSync(join(dir, sub), { recursive: true });
  execFileSync(join(dirname(binary), 'host-invoke'), ['set_vault_root', JSON.stringify({ root })], {
    env: { ...process.env, HOME: join(dir, 'home'), XDG_DATA_HOME: join(dir, 'data'), XDG_CONFIG_HOME: join(dir, 'config') },
  });
  const app = await launch([], { dir });
  const { driver } = app;
  const button = () => driver.findElement(By.css('.toolbar [aria-label="Vault"]'));
  await eventually(() => button().then(() => true), 60_000);
  // The listing is read when the page starts; wait for it once, then close the pane.
  await button().then((b) => b.click());
  const listed = await eventually(() => driver.executeScript('return !!document.querySelector(".vault-list li button")'), 120_000);
  if (!listed) throw new Error(`the vault ${root} was never listed`);
  const files = await driver.executeScript('return document.querySelector(".vault-list").scrollHeight');
  await button().then((b) => b.click());
  await driver.executeScript(probe);
  return { app, driver, dir, button, files };
}

/** Waits until the page has taken `count` samples of `kind`. */
const samplesReach = (driver, kind, count) =>
  driver.executeAsyncScript(
    `const [kind, count, done] = arguments; const t0 = performance.now();
     (function poll() { if (window.__panesBench[kind].length >= count || performance.now() - t0 > 30000) done(window.__panesBench[kind].length); else setTimeout(poll, 5); })();`,
    kind,
    count,
  );

const filterKeys = ['1', '2', '3', Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE];

async function vaultRound(side) {
  const { driver, button } = side;
  for (let i = 0; i < 3; i++) {
    const before = (await driver.executeScript('return window.__panesBench.open.length')) + 1;
    await button().then((b) => b.click());
    await samplesReach(driver, 'open', before);
    await driver.sleep(200);
    if (i < 2) {
      await button().then((b) => b.click());
      await driver.sleep(200);
    }
  }
  const input = await driver.findElement(By.css('.vault-search input'));
  await input.click();
  for (const key of filterKeys) {
    const before = (await driver.executeScript('return window.__panesBench.filter.length')) + 1;
    await driver.actions().sendKeys(key).perform();
    await samplesReach(driver, 'filter', before);
    await driver.sleep(100);
  }
  await button().then((b) => b.click());
  await driver.sleep(200);
}

async function benchVault() {
  makeVaults();
  const sides = { '20,000 files': await startWithVault(bigVault), '100 files': await startWithVault(smallVault) };
  const loads = [load()];
  try {
    for (let round = 0; round < rounds; round++) {
      const order = round % 2 ? ['100 files', '20,000 files'] : ['20,000 files', '100 files'];
      for (const name of order) await vaultRound(sides[name]);
    }
    loads.push(load());
    const figures = {};
    for (const [name, side] of Object.entries(sides)) {
      const samples = await side.driver.executeScript('return { open: window.__panesBench.open, filter: window.__panesBench.filter }');
      figures[name] = { open: percentiles(samples.open), filter: percentiles(samples.filter) };
    }
    console.log(`== Vault pane: 20,000 against 100 files, ${rounds} alternating rounds (load ${loads.join(' → ')})`);
    console.log('vault          open p50    open p95  filter p50  filter p95   samples (open/filter)');
    for (const [name, f] of Object.entries(figures)) {
      console.log(
        `${name.padEnd(13)} ${ms(f.open.p50).padStart(10)} ${ms(f.open.p95).padStart(11)} ${ms(f.filter.p50).padStart(11)} ${ms(f.filter.p95).padStart(11)}   ${f.open.n}/${f.filter.n}`,
      );
    }
    const [big, small] = [figures['20,000 files'], figures['100 files']];
    console.log(
      `ratio 20,000 : 100 files: open p50 ${ratio(big.open.p50, small.open.p50)}, p95 ${ratio(big.open.p95, small.open.p95)}; ` +
        `filter p50 ${ratio(big.filter.p50, small.filter.p50)}, p95 ${ratio(big.filter.p95, small.filter.p95)}`,
    );
    console.log('goal: p95 ratios within 1.5');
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
