// What crash recovery costs while typing: keys typed one at a time at the end
// of a 1 MB document, with the journal kept (the program as shipped) and
// without (VELLORAN_NO_RECOVERY=1), the two interleaved over ROUNDS rounds so
// that load changes hit both alike. Typing rests 2 s after every 50 keys, as a
// writer does, which is when the journal is written. Reports keystroke-to-paint
// p50/p95 of each and the on : off ratios. Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/recovery.mjs (KEYSTROKES, ROUNDS shorten a run).
import { loadavg } from 'node:os';
import { documentOf } from './docs.mjs';
import { typeInto, percentiles, ms } from './session.mjs';

const count = Number(process.env.KEYSTROKES ?? 200);
const rounds = Number(process.env.ROUNDS ?? 2);
const rest = { every: 50, ms: 2000 };
const modes = { off: { VELLORAN_NO_RECOVERY: '1' }, on: {} };

const samples = { off: [], on: [] };
const loads = [];
const text = documentOf(1024 * 1024);
for (let round = 0; round < rounds; round++) {
  // Alternate which goes first, so neither always meets a cold or a warm machine.
  const order = round % 2 === 0 ? ['off', 'on'] : ['on', 'off'];
  for (const mode of order) {
    const run = await typeInto(text, { where: 'end', count, label: `recovery-${mode}`, env: modes[mode], rest });
    samples[mode].push(...run.paint);
    loads.push(...run.load);
  }
}

const off = percentiles(samples.off);
const on = percentiles(samples.on);
console.log(
  `== Crash recovery: typing at the end of 1 MB, ${count} keys x ${rounds} rounds each (load average ${Math.min(...loads).toFixed(1)}-${Math.max(...loads).toFixed(1)}, now ${loadavg()[0].toFixed(1)})`,
);
console.log('recovery        p50        p95   samples');
for (const [name, r] of [['off', off], ['on', on]]) {
  console.log(`${name.padEnd(10)} ${ms(r.p50).padStart(10)} ${ms(r.p95).padStart(10)} ${String(r.n).padStart(9)}`);
}
console.log(`ratio on : off: p50 ${(on.p50 / off.p50).toFixed(2)}, p95 ${(on.p95 / off.p95).toFixed(2)}`);
console.log('goal: p95 ratio within 1.10');
