// A document named on the command line, against the bare editor window (the
// floor: host/bench/startup_floor showing a bare CodeMirror page with the same
// text), run for run, interleaved:
//   - milliseconds from launch to the first frame painted with it (the probe's
//     "document-shown" mark, VELLORAN_BENCH=1), at 100 KB and at 10 MB;
//   - the PSS summed over every process of each (UI, web, network, any other
//     helper), with the 100 KB document open in split view and settled;
//   - the program's PSS again after 10,000 keys typed into that document and
//     settled, against its own value before typing (a leak check).
// Prints the medians, their ratios and the load average; asserts nothing.
// Run under an X server: xvfb-run -a -s "-screen 0 1600x1000x24" node e2e/bench/startupDocument.mjs
// ROUNDS (default 5) sets the interleaved runs per size; KEYS (default 10000) the keys typed.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { documentOf } from './docs.mjs';
import { buildEditorFloor } from './editorFloor.mjs';

const binary = resolve(process.env.VELLORAN_BINARY ?? 'build/host/velloran-pro');
const floorBinary = resolve(process.env.VELLORAN_FLOOR ?? resolve(binary, '../bench/startup_floor'));
const rounds = Number(process.env.ROUNDS ?? 5);
const keyCount = Number(process.env.KEYS ?? 10_000);
const work = mkdtempSync(join(tmpdir(), 'velloran-bench-startup-document-'));

// A user who opens a file has dealt with the welcome dialog and has settings
// of their own; split view shows the editor and the preview.
function home() {
  const dir = join(work, 'profile');
  for (const sub of ['home', 'data/com.velloran.pro', 'config', 'cache']) mkdirSync(join(dir, sub), { recursive: true });
  writeFileSync(join(dir, 'data/com.velloran.pro/first-run-done'), '1');
  writeFileSync(
    join(dir, 'data/com.velloran.pro/settings.json'),
    JSON.stringify({ startupView: 'split', themeName: 'github-light', restoreSession: false, spellCheck: false }),
  );
  return {
    ...process.env,
    HOME: join(dir, 'home'),
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    NO_AT_BRIDGE: '1',
    VELLORAN_BENCH: '1',
  };
}
const env = home();

/** A started program whose marks ("label nanoseconds") are collected as they come. */
function start(program, args) {
  const launched = Date.now();
  const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
  const marks = new Map();
  let rest = '';
  child.stdout.on('data', (chunk) => {
    rest += chunk;
    const lines = rest.split('\n');
    rest = lines.pop();
    for (const line of lines) {
      const [label, ns] = line.split(' ');
      if (ns) marks.set(label, Number(BigInt(ns) / 1000n) / 1000);
    }
  });
  const exited = new Promise((done) => child.on('exit', done));
  return {
    pid: child.pid,
    launched,
    async mark(label, timeoutMs = 120_000) {
      const deadline = Date.now() + timeoutMs;
      while (!marks.has(label)) {
        if (Date.now() > deadline) throw new Error(`${program}: no ${label} mark`);
        await sleep(5);
      }
      return marks.get(label) - launched;
    },
    async stop() {
      // WebKit's processes run in the program's process group.
      try {
        process.kill(-child.pid);
      } catch {
        // already gone
      }
      await exited;
    },
  };
}

/** Every process whose ancestry reaches `root`, `root` included. */
function treePids(root) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(entry), Number(fields[1]));
    } catch {
      // ended meanwhile
    }
  }
  const pids = [];
  for (const pid of parent.keys()) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        pids.push(pid);
        break;
      }
    }
  }
  return pids;
}

/** PSS in KiB summed over the tree, and how many processes it has. */
function pss(root) {
  let total = 0;
  const pids = treePids(root);
  for (const pid of pids) {
    try {
      const match = /^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (match) total += Number(match[1]);
    } catch {
      // ended meanwhile
    }
  }
  return { kib: total, processes: pids.length };
}

/**
 * PSS once it stops moving: past `quietMs` (the program lets its preview
 * worker go after 10 s without a render; the engine collects the start-up's
 * garbage in its own time), three samples a second apart within 1 MiB, at
 * most `capMs` of waiting. Also the highest sample seen on the way.
 */
async function settledPss(root, quietMs = 20_000, capMs = 60_000) {
  const started = Date.now();
  const samples = [];
  for (;;) {
    await sleep(1000);
    samples.push(pss(root));
    const last = samples.slice(-3).map((s) => s.kib);
    const still = last.length === 3 && Math.max(...last) - Math.min(...last) <= 1024;
    if ((still && Date.now() - started >= quietMs) || Date.now() - started > capMs) {
      return { ...samples.at(-1), peak: Math.max(...samples.map((s) => s.kib)) };
    }
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const mib = (kib) => (kib / 1024).toFixed(0);
const loads = [];

async function floorPage(kib) {
  const dir = join(work, `floor-${kib}`);
  await buildEditorFloor(dir);
  const text = documentOf(kib * 1024);
  writeFileSync(join(dir, 'document.md'), text);
  const path = join(work, `document-${kib}.md`);
  writeFileSync(path, text);
  return { dir, path };
}

async function shown(program, args) {
  const run = start(program, args);
  try {
    return await run.mark('document-shown');
  } finally {
    await run.stop();
  }
}

async function onScreen(kib) {
  const { dir, path } = await floorPage(kib);
  const floorArgs = ['--page', dir];
  // One of each first fills the caches of the file system and the engine.
  await shown(floorBinary, floorArgs);
  await shown(binary, [path]);
  const floor = [];
  const product = [];
  for (let round = 0; round < rounds; round++) {
    loads.push(loadavg()[0]);
    // The order alternates, so that changing load hits both alike.
    if (round % 2 === 0) {
      floor.push(await shown(floorBinary, floorArgs));
      product.push(await shown(binary, [path]));
    } else {
      product.push(await shown(binary, [path]));
      floor.push(await shown(floorBinary, floorArgs));
    }
  }
  const f = median(floor);
  const p = median(product);
  console.log(
    `${String(kib >= 1024 ? `${kib / 1024} MB` : `${kib} KB`).padStart(6)} on screen   floor ${f.toFixed(0).padStart(6)} ms   velloran-pro ${p.toFixed(0).padStart(6)} ms   ratio ${(p / f).toFixed(2)}`,
  );
  console.log(`         runs: floor [${floor.map((v) => v.toFixed(0)).join(' ')}]  velloran-pro [${product.map((v) => v.toFixed(0)).join(' ')}]`);
  return { dir, path };
}

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
}

/** Types `count` printable keys into the focused editor, in lines, a batch at a time. */
async function typeKeys(count) {
  const id = xdotool('search', '--onlyvisible', '--name', '^Velloran Pro$').split('\n')[0];
  xdotool('windowfocus', '--sync', id);
  // Typing goes in at the end of the first paragraph, which the preview shows.
  xdotool('key', 'ctrl+Home', 'Down', 'Down', 'End');
  const batch = 500;
  for (let typed = 0; typed < count; typed += batch) {
    const words = 'some words typed in ';
    const text = words.repeat(Math.ceil(batch / words.length)).slice(0, Math.min(batch, count - typed));
    xdotool('type', '--delay', '2', text);
  }
}

try {
  console.log(
    `== A document named on the command line vs the bare editor window, median of ${rounds} interleaved runs (ms from launch to the first frame with it)`,
  );
  const small = await onScreen(100);
  await onScreen(10 * 1024);
  console.log('goal: ratio at most 1.20 at 100 KB, 1.30 at 10 MB');

  // Memory, the floor and the program in turn, each settled.
  const floorRun = start(floorBinary, ['--page', small.dir]);
  await floorRun.mark('document-shown');
  const floorPss = await settledPss(floorRun.pid);
  await floorRun.stop();
  const run = start(binary, [small.path]);
  try {
    await run.mark('document-shown');
    const before = await settledPss(run.pid);
    loads.push(loadavg()[0]);
    console.log('== PSS summed over all processes, 100 KB document, split view, settled');
    console.log(
      `  floor ${mib(floorPss.kib)} MiB (${floorPss.processes} processes)   velloran-pro ${mib(before.kib)} MiB (${before.processes} processes)   ratio ${(before.kib / floorPss.kib).toFixed(2)}   goal: at most 1.15`,
    );
    console.log(
      `  highest on the way: floor ${mib(floorPss.peak)} MiB   velloran-pro ${mib(before.peak)} MiB   ratio ${(before.peak / floorPss.peak).toFixed(2)}`,
    );
    await typeKeys(keyCount);
    const after = await settledPss(run.pid);
    loads.push(loadavg()[0]);
    console.log(
      `  after ${keyCount} keys typed and settled: ${mib(after.kib)} MiB   ratio to before typing ${(after.kib / before.kib).toFixed(2)}   goal: at most 1.10`,
    );
  } finally {
    await run.stop();
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
console.log(`load average ${Math.min(...loads).toFixed(1)}-${Math.max(...loads).toFixed(1)}`);
