// Typing latency in the real program: 200 keys typed one at a time into a
// 1 KB and a 1 MB document, at the end of the first paragraph and on a new
// line at the end, in split view (the preview works alongside) and with the
// editor alone. Reports the keystroke-to-paint p50/p95 and the 1 MB : 1 KB
// ratios. Measures, asserts nothing.
// Run under an X server: xvfb-run -a node e2e/bench/typing.mjs (VELLORAN_BINARY picks the program;
// KEYSTROKES, WHERE=top|end and VIEWS=split|editor shorten a run).
import { loadavg } from 'node:os';
import { documentOf } from './docs.mjs';
import { typeInto, percentiles, ms } from './session.mjs';

const count = Number(process.env.KEYSTROKES ?? 200);
const positions = (process.env.WHERE ?? 'top,end').split(',');
const views = (process.env.VIEWS ?? 'split,editor').split(',');
// The toolbar button that shows each view; split view is where a document opens.
const viewButtons = { split: null, editor: 'Editor only' };

const results = {};
for (const view of views) {
  const button = viewButtons[view];
  const prepare = button
    ? (driver) => driver.executeScript('document.querySelector(`.view-toggle [aria-label="${arguments[0]}"]`).click()', button)
    : undefined;
  for (const where of positions) {
    for (const [name, bytes] of [['1 KB', 1024], ['1 MB', 1024 * 1024]]) {
      const run = await typeInto(documentOf(bytes), { where, count, label: `typing-${bytes}`, prepare });
      results[`${view}|${name}|${where}`] = { ...percentiles(run.paint), keys: run.keys, load: run.load };
    }
  }
}

console.log(`== Typing: keystroke to paint, ${count} keys (load average before ${loadavg()[0].toFixed(1)})`);
console.log('view    document, caret      p50        p95   samples/keys  load (start-end)');
for (const [key, r] of Object.entries(results)) {
  const [view, name, where] = key.split('|');
  console.log(
    `${view.padEnd(8)}${`${name} ${where}`.padEnd(16)} ${ms(r.p50).padStart(10)} ${ms(r.p95).padStart(10)} ${`${r.n}/${r.keys}`.padStart(13)}  ${r.load.map((l) => l.toFixed(1)).join('-')}`,
  );
}
for (const view of views) {
  for (const where of positions) {
    const small = results[`${view}|1 KB|${where}`];
    const large = results[`${view}|1 MB|${where}`];
    console.log(
      `ratio 1 MB : 1 KB (${view}, ${where}): p50 ${(large.p50 / small.p50).toFixed(2)}, p95 ${(large.p95 / small.p95).toFixed(2)}`,
    );
  }
}
console.log('goals: ratio under 1.5, p95 under 16 ms');
