// Typing latency in the real program: 200 keys typed one at a time into a
// 1 KB and a 1 MB document (split view, so the preview works alongside), at
// the end of the first paragraph and on a new line at the end. Reports the
// keystroke-to-paint p50/p95 and the 1 MB : 1 KB ratios. Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/typing.mjs (VELLORAN_BINARY picks the program;
// KEYSTROKES and WHERE=top|end shorten a run).
import { loadavg } from 'node:os';
import { documentOf } from './docs.mjs';
import { typeInto, percentiles, ms } from './session.mjs';

const count = Number(process.env.KEYSTROKES ?? 200);
// WHERE=top or WHERE=end runs one caret position only.
const positions = (process.env.WHERE ?? 'top,end').split(',');
const results = {};
for (const where of positions) {
  for (const [name, bytes] of [['1 KB', 1024], ['1 MB', 1024 * 1024]]) {
    const run = await typeInto(documentOf(bytes), { where, count, label: `typing-${bytes}` });
    results[`${name} ${where}`] = { ...percentiles(run.paint), keys: run.keys, load: run.load };
  }
}

console.log(`== Typing: keystroke to paint, ${count} keys, split view (load average before ${loadavg()[0].toFixed(1)})`);
console.log('document, caret            p50        p95   samples/keys  load (start-end)');
for (const [name, r] of Object.entries(results)) {
  console.log(
    `${name.padEnd(22)} ${ms(r.p50).padStart(10)} ${ms(r.p95).padStart(10)} ${`${r.n}/${r.keys}`.padStart(13)}  ${r.load.map((l) => l.toFixed(1)).join('-')}`,
  );
}
for (const where of positions) {
  const small = results[`1 KB ${where}`];
  const large = results[`1 MB ${where}`];
  console.log(
    `ratio 1 MB : 1 KB (${where}): p50 ${(large.p50 / small.p50).toFixed(2)}, p95 ${(large.p95 / small.p95).toFixed(2)}`,
  );
}
console.log('goals: ratio under 1.5, p95 under 16 ms');
