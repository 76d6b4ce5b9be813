// How rendering scales with what a document holds: 100 KB of display-math
// openers that never close, of the same inside a block quote, and of plain
// prose, rendered interleaved; prints medians and each one's ratio to prose.
// Run from ui/: node tests/bench/renderScaling.mjs
import { loadavg } from 'node:os';
import { createServer } from 'vite';

const RUNS = Number(process.env.RUNS ?? 7);
const SIZE = 100_000;

function repeatTo(line) {
  return line.repeat(Math.ceil(SIZE / line.length)).slice(0, SIZE);
}

const inputs = {
  // Lines as long as the math ones: markdown-it's work per line is most of a render's.
  prose: repeatTo('So x and y make z, never more\n'),
  'unclosed "$$" lines': repeatTo('$$ x + y = z is never closed\n'),
  'unclosed "> $$" lines': repeatTo('> $$ x + y = z is never closed\n'),
};

const vite = await createServer({ configFile: false, root: process.cwd(), logLevel: 'error', server: { middlewareMode: true } });
try {
  const { renderMarkdown } = await vite.ssrLoadModule('/src/render/renderMarkdown.ts');
  const times = Object.fromEntries(Object.keys(inputs).map((name) => [name, []]));
  for (const source of Object.values(inputs)) renderMarkdown(source); // warm up
  for (let run = 0; run < RUNS; run++) {
    for (const [name, source] of Object.entries(inputs)) {
      const start = performance.now();
      renderMarkdown(source);
      times[name].push(performance.now() - start);
    }
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const floor = median(times.prose);
  console.log(`== Rendering 100 KB by content (median of ${RUNS}, interleaved)`);
  console.log(`${'input'.padEnd(26)} ${'ms'.padStart(9)} ${'vs prose'.padStart(9)}`);
  for (const [name, list] of Object.entries(times)) {
    const ms = median(list);
    console.log(`${name.padEnd(26)} ${ms.toFixed(1).padStart(9)} ${(ms / floor).toFixed(2).padStart(9)}`);
  }
  console.log('goal: every ratio at most 2.00');
  console.log(`load average: ${loadavg().map((n) => n.toFixed(2)).join(' ')}`);
} finally {
  await vite.close();
}
