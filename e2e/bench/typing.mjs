// Typing latency in the real program against its floor: a bare CodeMirror
// page in a bare WebKitGTK window (host/bench/startup_floor --page), typed the
// same way. Keys go one at a time into 1 KB, 100 KB, 1 MB and 10 MB documents, at the
// end of the first paragraph and at the end, in split view (the preview works
// alongside) and with the editor alone. Floor and program take turns round by
// round, so changing load hits both alike. Reports the keydown-to-paint
// p50/p95, their ratios to the floor, the page's pauses over 50 ms per
// 100 keys, and the CPU time each key costs. Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/typing.mjs (VELLORAN_BINARY
// picks the program; KEYSTROKES per cell, ROUNDS, SIZES=1KB,100KB,1MB,10MB,
// WHERE=top,end and VIEWS=split,editor shorten a run; PACE_MS and BURNERS below).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { documentOf } from './docs.mjs';
import { buildEditorFloor } from './editorFloor.mjs';
import { cpuUse, openSession, placeCaret, typeKeys, percentiles, ms } from './session.mjs';

const count = Number(process.env.KEYSTROKES ?? 200);
const rounds = Number(process.env.ROUNDS ?? 2);
const perRound = Math.ceil(count / rounds);
const positions = (process.env.WHERE ?? 'top,end').split(',');
const views = (process.env.VIEWS ?? 'split,editor').split(',');
const allSizes = { '1KB': ['1 KB', 1024], '100KB': ['100 KB', 100 * 1024], '1MB': ['1 MB', 1024 * 1024], '10MB': ['10 MB', 10 * 1024 * 1024] };
const sizes = (process.env.SIZES ?? '1KB,100KB,1MB,10MB').split(',').map((s) => allSizes[s]);
// Absolute: the web driver starts it from a folder of its own.
const floorBinary = join(dirname(resolve(process.env.VELLORAN_BINARY ?? 'build/host/velloran-pro')), 'bench', 'startup_floor');
// The toolbar button that shows each view; split view is where a document opens.
const viewButtons = { split: 'Split view', editor: 'Editor only' };

const pageDir = await buildEditorFloor(mkdtempSync(join(tmpdir(), 'velloran-floor-')));
const cells = {};
const add = (key, run) => {
  const cell = (cells[key] ??= { paint: [], keys: 0, pauses: 0, load: [], busy: 0, cpu: 0, meteredKeys: 0 });
  cell.paint.push(...run.paint);
  cell.keys += run.keys;
  cell.pauses += run.pauses;
  cell.load.push(...run.load);
};
// CPU time per key, of the page's thread and of all the processes, from a
// separate run of keys (reading /proc between runs would skew the latencies).
// Counted by the kernel, it holds up under load, where wall times do not.
const meterKeys = Number(process.env.METER_KEYS ?? 60);
// PACE_MS sends a key every so many ms instead of after the last key's
// paint, as a steady typist does (100 ms is 10 keys a second): then the work
// a key leaves behind (reports, the preview) can delay the next key.
const pace = Number(process.env.PACE_MS ?? 0);
async function meter(session, key, where) {
  const pid = session.pid();
  if (meterKeys <= 0 || pid === undefined) return;
  const startText = await placeCaret(session.driver, where);
  const before = cpuUse(pid);
  const run = await typeKeys(session.driver, { where, startText, count: meterKeys });
  const after = cpuUse(pid);
  cells[key].busy += after.page - before.page;
  cells[key].cpu += after.all - before.all;
  cells[key].meteredKeys += run.keys;
}
const settle = (driver) => driver.sleep(2000);

async function floorRound(name, text) {
  writeFileSync(join(pageDir, 'document.md'), text);
  const session = await openSession(text, { label: 'floor', floor: { binary: floorBinary, pageDir } });
  const { driver, close } = session;
  try {
    await settle(driver);
    for (const where of positions) {
      const startText = await placeCaret(driver, where);
      add(`floor|${name}|${where}`, await typeKeys(driver, { where, startText, count: perRound, pace }));
      await meter(session, `floor|${name}|${where}`, where);
    }
  } finally {
    await close();
  }
}

async function programRound(name, text, bytes) {
  const session = await openSession(text, { label: `typing-${bytes}` });
  const { driver, close } = session;
  try {
    await settle(driver);
    for (const view of views) {
      await driver.executeScript(
        'document.querySelector(`.view-toggle [aria-label="${arguments[0]}"]`)?.click()',
        viewButtons[view],
      );
      for (const where of positions) {
        const startText = await placeCaret(driver, where);
        await driver.sleep(500);
        add(`${view}|${name}|${where}`, await typeKeys(driver, { where, startText, count: perRound, pace }));
        await meter(session, `${view}|${name}|${where}`, where);
      }
    }
  } finally {
    await close();
  }
}

// BURNERS keeps that many other processes spinning for the whole run, as a
// build or a browser would: floor and program then take turns under the same load.
const burners = Number(process.env.BURNERS ?? 0);
const busy = Array.from({ length: burners }, () => spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
const loadBefore = loadavg();
try {
  for (let round = 0; round < rounds; round++) {
    for (const [name, bytes] of sizes) {
      const text = documentOf(bytes);
      // Each goes first in every other round.
      if (round % 2 === 0) {
        await floorRound(name, text);
        await programRound(name, text, bytes);
      } else {
        await programRound(name, text, bytes);
        await floorRound(name, text);
      }
    }
  }
} finally {
  for (const child of busy) child.kill();
  rmSync(pageDir, { recursive: true, force: true });
}

const ratio = (a, b) => (a && b ? (a / b).toFixed(2) : '-');
console.log(
  `== Typing: keydown to paint, ${perRound} keys a cell in each of ${rounds} rounds, ${pace > 0 ? `a key every ${pace} ms` : 'each key after the last one painted'}, ${burners} busy processes, floor and program interleaved ` +
    `(load average before ${loadBefore.map((l) => l.toFixed(1)).join(' ')}, after ${loadavg().map((l) => l.toFixed(1)).join(' ')})`,
);
console.log('document, caret   view       p50        p95    ratio p50/p95   pauses>50ms/100 keys  keys   CPU/key: page ratio   all ratio');
for (const [name] of sizes) {
  for (const where of positions) {
    const floor = cells[`floor|${name}|${where}`];
    const f = percentiles(floor.paint);
    const perKey = (cell, what) => (cell.meteredKeys ? cell[what] / cell.meteredKeys : undefined);
    for (const view of ['floor', ...views]) {
      const cell = cells[`${view}|${name}|${where}`];
      const p = percentiles(cell.paint);
      const ratios = view === 'floor' ? '' : `${ratio(p.p50, f.p50)}/${ratio(p.p95, f.p95)}`;
      console.log(
        `${`${name} ${where}`.padEnd(17)} ${view.padEnd(7)} ${ms(p.p50).padStart(10)} ${ms(p.p95).padStart(10)}  ${ratios.padStart(12)}  ${((cell.pauses * 100) / Math.max(1, cell.keys)).toFixed(1).padStart(18)}  ${`${p.n}/${cell.keys}`.padStart(9)}` +
          `  ${ms(perKey(cell, 'busy')).padStart(9)} ${(view === 'floor' ? '' : ratio(perKey(cell, 'busy'), perKey(floor, 'busy'))).padStart(5)}` +
          `  ${ms(perKey(cell, 'cpu')).padStart(9)} ${(view === 'floor' ? '' : ratio(perKey(cell, 'cpu'), perKey(floor, 'cpu'))).padStart(5)}`,
      );
    }
  }
}
console.log('goals: split view within 1.2x of the floor at p50 and p95, editor-only within 1.1x');
console.log(`CPU/key: CPU time per key of the web page's main thread (script, style, layout, paint) and of all the window's processes, from ${meterKeys} more keys a cell and round (METER_KEYS), each after the last one painted, a second's rest included`);
