// The vault pane following another program, in the real program: on the
// generated vault (20,000 files; VAULT_NOTES sets another size, e2e/bench/benchVault.mjs), another process writes 1,000 notes into a new
// folder; measured are the time from the last file written to all of them
// listed, and the longest main-thread stall meanwhile (the longest gap
// between animation frames: WebKitGTK has no 'longtask' entries). The floor
// is the longest gap over an equally long idle stretch just before; rounds
// alternate the two. The folder is removed after each round, leaving the
// generated vault as it was.
//
// Run under an X server: xvfb-run -a node host/bench/vault_watch.mjs
// (VELLORAN_BINARY picks the program, VAULT or VAULT_NOTES the generated vault, ROUNDS the
// number of rounds).
import { execFile, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { launch, eventually, binary, selenium } from '../../e2e/harness.mjs';
import { generateVault, vaultNotes, vaultPath } from '../../e2e/bench/benchVault.mjs';

const { By } = selenium;
const run = promisify(execFile);
const rounds = Number(process.env.ROUNDS ?? 5);
const vault = vaultPath();
const incoming = join(vault, 'zz-incoming');
const added = 1000;

// Counts the rows the list stands for (its height over one row's) on every
// frame, and keeps the longest gap between frames since `reset`.
const probe = String.raw`
  const state = window.__watchBench = { maxGap: 0, last: performance.now(), rows: 0, target: -1, reachedAt: 0 };
  state.reset = (target) => { state.maxGap = 0; state.target = target; state.reachedAt = 0; };
  const rows = () => {
    const list = document.querySelector('.vault-pane .vault-list');
    const row = list && [...list.children].find((li) => li.querySelector('button'));
    if (!row) return 0;
    let sum = 0;
    for (const li of list.children) sum += li.getBoundingClientRect().height;
    return Math.round(sum / row.getBoundingClientRect().height);
  };
  state.count = rows;
  const frame = (now) => {
    state.maxGap = Math.max(state.maxGap, now - state.last);
    state.last = now;
    if (state.target >= 0 && state.reachedAt === 0 && (state.rows = rows()) === state.target) state.reachedAt = Date.now();
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function main() {
  generateVault(vault, vaultNotes, `${vault}.walk-order`);
  rmSync(incoming, { recursive: true, force: true });
  const dir = mkdtempSync(join(tmpdir(), 'velloran-bench-watch-'));
  for (const sub of ['home', 'data', 'config', 'cache']) mkdirSync(join(dir, sub), { recursive: true });
  // No welcome dialog over the pane.
  mkdirSync(join(dir, 'data', 'com.velloran.pro'), { recursive: true });
  writeFileSync(join(dir, 'data', 'com.velloran.pro', 'first-run-done'), '1');
  execFileSync(join(dirname(binary), 'host-invoke'), ['set_vault_root', JSON.stringify({ root: vault })], {
    env: { ...process.env, HOME: join(dir, 'home'), XDG_DATA_HOME: join(dir, 'data'), XDG_CONFIG_HOME: join(dir, 'config') },
  });
  const app = await launch([], { dir });
  const { driver } = app;
  const page = (script, ...args) => driver.executeScript(script, ...args);
  try {
    // A click before the editor is drawn can land before the page listens to it.
    if (!(await eventually(() => page('return document.querySelector(".cm-content") !== null'), 60_000))) throw new Error('the page never drew');
    await driver.findElement(By.css('.toolbar [aria-label="Vault"]')).click();
    await page(probe);
    const listed = await eventually(async () => (await page('return document.querySelectorAll(".vault-pane .vault-list li button").length')) > 0, 120_000);
    if (!listed) throw new Error(`the vault ${vault} was never listed`);
    const base = await page('return window.__watchBench.count()');
    const shown = [];
    const gaps = [];
    const floors = [];
    const loads = [loadavg()[0].toFixed(1)];
    for (let round = 0; round < rounds; round++) {
      // The floor: the same stretch of time with nothing changing.
      await page('window.__watchBench.reset(-1)');
      await driver.sleep(2000);
      floors.push(await page('return window.__watchBench.maxGap'));

      await page('window.__watchBench.reset(arguments[0])', base + added);
      await run(process.execPath, [
        '-e',
        `const fs = require('fs'); const path = require('path'); const folder = process.argv[1];
         fs.mkdirSync(folder, { recursive: true });
         for (let i = 0; i < ${added}; i++) fs.writeFileSync(path.join(folder, 'incoming ' + i + '.md'), '# Incoming ' + i + '\\n');`,
        incoming,
      ]);
      const written = Date.now();
      const reached = await eventually(() => page('return window.__watchBench.reachedAt'), 30_000);
      if (!reached) throw new Error(`the ${added} notes were never all listed: ${await page("return window.__watchBench.count()")} rows of ${base + added}`);
      shown.push(reached - written);
      await driver.sleep(Math.max(0, 2000 - (Date.now() - written)));
      gaps.push(await page('return window.__watchBench.maxGap'));

      await page('window.__watchBench.reset(arguments[0])', base);
      rmSync(incoming, { recursive: true, force: true });
      if (!(await eventually(() => page('return window.__watchBench.reachedAt'), 30_000))) throw new Error('the removed notes stayed listed');
    }
    loads.push(loadavg()[0].toFixed(1));
    const fmt = (v) => `${v.toFixed(0)} ms`;
    console.log(`== Vault following another program: ${added} notes into ${base} listed, ${rounds} rounds (load ${loads.join(' → ')})`);
    console.log(`last write to all listed: median ${fmt(median(shown))}, worst ${fmt(Math.max(...shown))} (goal ≤ 2000 ms)`);
    console.log(
      `longest frame gap meanwhile: median ${fmt(median(gaps))}, worst ${fmt(Math.max(...gaps))}; idle floor median ${fmt(median(floors))}; ` +
        `ratio ${(median(gaps) / median(floors)).toFixed(2)} (goal: no stall over 50 ms)`,
    );
  } finally {
    rmSync(incoming, { recursive: true, force: true });
    await app.quit();
    try {
      rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
    } catch {
      // WebKit's helpers may still be writing a cache; left for the system's cleanup
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
