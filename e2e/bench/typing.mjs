// Typing latency in the real program against its floor: a bare CodeMirror
// page in a bare WebKitGTK window (host/bench/startup_floor --page), typed the
// same way. Keys go one at a time into 1 KB, 100 KB, 1 MB and 10 MB documents, at the
// end of the first paragraph and at the end, in split view (the preview works
// alongside) and with the editor alone. Floor and program take turns round by
// round, so changing load hits both alike. Reports the keydown-to-paint
// p50/p95, their ratios to the floor, the page's pauses over 50 ms per
// 100 keys, and the page thread's busy time per key. Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/typing.mjs (VELLORAN_BINARY
// picks the program; KEYSTROKES per cell, ROUNDS, SIZES=1KB,100KB,1MB,10MB,
// WHERE=top,end and VIEWS=split,editor shorten a run).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { documentOf } from './docs.mjs';
import { buildEditorFloor } from './editorFloor.mjs';
import { openSession, placeCaret, typeKeys, percentiles, ms } from './session.mjs';

const count = Number(process.env.KEYSTROKES ?? 200);
const rounds = Number(process.env.ROUNDS ?? 2);
const perRound = Math.ceil(count / rounds);
const positions = (process.env.WHERE ?? 'top,end').split(',');
const views = (process.env.VIEWS ?? 'split,editor').split(',');
const allSizes = { '1KB': ['1 KB', 1024], '100KB': ['100 KB', 100 * 1024], '1MB': ['1 MB', 1024 * 1024], '10MB': ['10 MB', 10 * 1024 * 1024] };
const sizes = (process.env.SIZES ?? '1KB,100KB,1MB,10MB').split(',').map((s) => allSizes[s]);
const floorBinary = join(dirname(process.env.VELLORAN_BINARY ?? 'build/host/velloran-pro'), 'bench', 'startup_floor');
// The toolbar button that shows each view; split view is where a document opens.
const viewButtons = { split: 'Split view', editor: 'Editor only' };

const pageDir = await buildEditorFloor(mkdtempSync(join(tmpdir(), 'velloran-floor-')));
const cells = {};
const add = (key, run) => {
  const cell = (cells[key] ??= { paint: [], keys: 0, pauses: 0, load: [], busy: 0, meteredKeys: 0 });
  cell.paint.push(...run.paint);
  cell.keys += run.keys;
  cell.pauses += run.pauses;
  cell.load.push(...run.load);
};
// The page thread's busy time per key, from a separate run of keys with the
// meter on (session.mjs), so that its turning does not skew the latencies.
const meterKeys = Number(process.env.METER_KEYS ?? 30);
async function meter(driver, key, where) {
  if (meterKeys <= 0) return;
  const startText = await placeCaret(driver, where);
  const run = await typeKeys(driver, { where, startText, count: meterKeys, meter: true });
  cells[key].busy += run.busy;
  cells[key].meteredKeys += run.keys;
}
const settle = (driver) => driver.sleep(2000);

async function floorRound(name, text) {
  writeFileSync(join(pageDir, 'document.md'), text);
  const { driver, close } = await openSession(text, { label: 'floor', floor: { binary: floorBinary, pageDir } });
  try {
    await settle(driver);
    for (const where of positions) {
      const startText = await placeCaret(driver, where);
      add(`floor|${name}|${where}`, await typeKeys(driver, { where, startText, count: perRound }));
      await meter(driver, `floor|${name}|${where}`, where);
    }
  } finally {
    await close();
  }
}

async function programRound(name, text, bytes) {
  const { driver, close } = await openSession(text, { label: `typing-${bytes}` });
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
        add(`${view}|${name}|${where}`, await typeKeys(driver, { where, startText, count: perRound }));
        await meter(driver, `${view}|${name}|${where}`, where);
      }
    }
  } finally {
    await close();
  }
}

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
  rmSync(pageDir, { recursive: true, force: true });
}

const ratio = (a, b) => (a && b ? (a / b).toFixed(2) : '-');
console.log(
  `== Typing: keydown to paint, ${perRound} keys a cell in each of ${rounds} rounds, floor and program interleaved ` +
    `(load average before ${loadBefore.map((l) => l.toFixed(1)).join(' ')}, after ${loadavg().map((l) => l.toFixed(1)).join(' ')})`,
);
console.log('document, caret   view       p50        p95    ratio p50/p95   pauses>50ms/100 keys  keys   busy/key  ratio');
for (const [name] of sizes) {
  for (const where of positions) {
    const floor = cells[`floor|${name}|${where}`];
    const f = percentiles(floor.paint);
    const busyOf = (cell) => (cell.meteredKeys ? cell.busy / cell.meteredKeys : undefined);
    for (const view of ['floor', ...views]) {
      const cell = cells[`${view}|${name}|${where}`];
      const p = percentiles(cell.paint);
      const ratios = view === 'floor' ? '' : `${ratio(p.p50, f.p50)}/${ratio(p.p95, f.p95)}`;
      console.log(
        `${`${name} ${where}`.padEnd(17)} ${view.padEnd(7)} ${ms(p.p50).padStart(10)} ${ms(p.p95).padStart(10)}  ${ratios.padStart(12)}  ${((cell.pauses * 100) / Math.max(1, cell.keys)).toFixed(1).padStart(18)}  ${`${p.n}/${cell.keys}`.padStart(9)}` +
          `  ${ms(busyOf(cell)).padStart(9)}  ${view === 'floor' ? '' : ratio(busyOf(cell), busyOf(floor))}`,
      );
    }
  }
}
console.log('goals: split view within 1.2x of the floor at p50 and p95, editor-only within 1.1x');
console.log(`busy/key: the page thread's busy time per key (script, style, layout, paint), from ${meterKeys} metered keys a cell and round (METER_KEYS)`);
