// A later start handing its document to the running window, against a cold
// start with the same kind of document: milliseconds from the process's
// launch to the first frame painted with the document's tab (the probe's
// "handed-over-N" mark, VELLORAN_BENCH=1). The later start runs against a
// window of its data folder that stays open across the rounds; the cold one
// in a data folder of its own, where nothing runs. Both on one private
// session bus, interleaved over ROUNDS rounds, the order alternating. Reports
// the medians and their ratio. Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/secondStart.mjs
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { documentOf } from './docs.mjs';

const binary = resolve(process.env.VELLORAN_BINARY ?? 'build/host/velloran-pro');
const rounds = Number(process.env.ROUNDS ?? 7);
const work = mkdtempSync(join(tmpdir(), 'velloran-bench-second-start-'));
const body = documentOf(20 * 1024);

const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
  stdio: ['ignore', 'pipe', 'ignore'],
  detached: true,
});
const address = await new Promise((done, fail) => {
  let text = '';
  bus.stdout.on('data', (chunk) => {
    text += chunk;
    if (text.includes('\n')) done(text.split('\n')[0].trim());
  });
  bus.on('exit', () => fail(new Error('dbus-daemon ended')));
});

function home(name) {
  const dir = join(work, name);
  for (const sub of ['home', 'data/com.velloran.pro', 'config', 'cache']) mkdirSync(join(dir, sub), { recursive: true });
  writeFileSync(join(dir, 'data/com.velloran.pro/first-run-done'), '1');
  return {
    ...process.env,
    HOME: join(dir, 'home'),
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    DBUS_SESSION_BUS_ADDRESS: address,
    NO_AT_BRIDGE: '1',
    VELLORAN_BENCH: '1',
  };
}

/** A started program whose marks ("label nanoseconds") are collected as they come. */
function start(args, env) {
  const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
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
  const exited = new Promise((done) => child.on('exit', (code) => done(code)));
  return {
    marks,
    exited,
    async mark(label, timeoutMs = 60_000) {
      const deadline = Date.now() + timeoutMs;
      while (!marks.has(label)) {
        if (Date.now() > deadline) throw new Error(`no ${label} mark`);
        await sleep(5);
      }
      return marks.get(label);
    },
    // WebKit's processes run in the program's process group.
    stop() {
      try {
        process.kill(-child.pid);
      } catch {
        // already gone
      }
    },
  };
}

let serial = 0;
function document() {
  serial += 1;
  const path = join(work, `handed-over-${serial}.md`);
  writeFileSync(path, `# Handed over ${serial}\n\n${body}`);
  return { path, label: `handed-over-${serial}` };
}

async function cold(env) {
  const { path, label } = document();
  const launched = Date.now();
  const program = start([path], env);
  try {
    return (await program.mark(label)) - launched;
  } finally {
    program.stop();
    await program.exited;
  }
}

async function handedOver(running, env) {
  const { path, label } = document();
  const launched = Date.now();
  const later = start([path], env);
  const status = await later.exited;
  if (status !== 0) throw new Error(`the later start ended with ${status}`);
  samples.exit.push(Date.now() - launched);
  return (await running.mark(label)) - launched;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const coldEnv = home('cold');
const runningEnv = home('running');
const running = start([], runningEnv);
const samples = { cold: [], second: [], exit: [] };
const loads = [];
try {
  await running.mark('page-drawn');
  // One of each first fills the caches of the file system and the engine.
  await cold(coldEnv);
  await handedOver(running, runningEnv);
  for (let round = 0; round < rounds; round++) {
    const order = round % 2 === 0 ? ['cold', 'second'] : ['second', 'cold'];
    for (const kind of order) {
      samples[kind].push(kind === 'cold' ? await cold(coldEnv) : await handedOver(running, runningEnv));
      loads.push(loadavg()[0]);
    }
  }
} finally {
  running.stop();
  try {
    process.kill(-bus.pid);
  } catch {
    // already gone
  }
  rmSync(work, { recursive: true, force: true });
}

const coldMs = median(samples.cold);
const secondMs = median(samples.second);
console.log(
  `== A later start handing a 20 KB document to the running window vs a cold start with it, ${rounds} rounds (load average ${Math.min(...loads).toFixed(1)}-${Math.max(...loads).toFixed(1)})`,
);
console.log(`cold start     median ${coldMs.toFixed(0).padStart(6)} ms   runs [${samples.cold.map((v) => v.toFixed(0)).join(' ')}]`);
console.log(`later start    median ${secondMs.toFixed(0).padStart(6)} ms   runs [${samples.second.map((v) => v.toFixed(0)).join(' ')}]`);
console.log(`  of which the later process, launch to exit: median ${median(samples.exit.slice(1)).toFixed(0)} ms`);
console.log(`ratio later : cold ${(secondMs / coldMs).toFixed(2)}`);
console.log('goal: ratio at most 0.20');
