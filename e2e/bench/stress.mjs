// Stress: 3,000 keys sent as fast as WebDriver sends them into 1 KB, 100 KB
// and 1 MB documents in split view while busy loops hold every core, then the
// editor's text and the saved file compared with the expected text. Any
// difference is a lost or reordered key. Prints figures; exits non-zero on a
// difference so a run that finds one cannot be missed.
// Run under an X server: xvfb-run -a node e2e/bench/stress.mjs (STRESS_KEYS sets the keys per document).
import { loadavg } from 'node:os';
import { typeUnderLoad, firstDifference } from '../typingStress.mjs';

const count = Number(process.env.STRESS_KEYS ?? 3000);
let faults = 0;
console.log(`== Typing under load: ${count} keys per document, split view, busy loop on every core`);
console.log('document  sent keys/s  all in editor s  editor            saved file        unsaved mark  load');
for (const [name, bytes] of [['1 KB', 1024], ['100 KB', 100 * 1024], ['1 MB', 1024 * 1024]]) {
  const before = loadavg()[0];
  const run = await typeUnderLoad({ bytes, count, settleMs: 180_000 });
  const editor = firstDifference(run.expected, run.editor);
  const saved = firstDifference(run.expected, run.saved);
  if (editor || saved || !run.clean) faults++;
  console.log(
    `${name.padEnd(9)} ${run.keysPerSecond.toFixed(1).padStart(11)} ${(run.caughtUpMs / 1000).toFixed(1).padStart(16)}  ${(editor ? 'DIFFERS' : 'same').padEnd(17)} ${(saved ? 'DIFFERS' : 'same').padEnd(17)} ${(run.clean ? 'gone' : 'STILL SHOWN').padEnd(13)} ${before.toFixed(1)}-${loadavg()[0].toFixed(1)}`,
  );
  if (editor) console.log(`  editor: ${editor}`);
  if (saved) console.log(`  saved file: ${saved}`);
}
console.log('goal: the editor and the saved file hold every key, in order');
process.exitCode = faults ? 1 : 0;
