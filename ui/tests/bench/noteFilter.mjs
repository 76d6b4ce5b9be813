// What one key typed after `[[` costs in a vault of 100,000 notes: the
// editor's transaction (its menu field filters the names again), the filter
// alone, and as the floor a plain Array.filter of the same names by
// substring, interleaved; and the same transaction over 100 and 20,000
// notes. Prints medians and p95 in ms and the ratios.
// Run from ui/: node tests/bench/noteFilter.mjs
import { loadavg } from 'node:os';
import { createServer } from 'vite';

const RUNS = Number(process.env.RUNS ?? 15);
const WORDS = ['meeting', 'notes', 'plan', 'draft', 'weekly', 'review', 'idea', 'journal', 'recipe', 'travel', 'budget',
  'reading', 'list', 'project', 'alpha', 'beta', 'summary', 'call', 'team', 'design', 'q3', '2026', 'old', 'todo'];

// A fixed pseudo-random sequence, so every run lists the same vault.
let seed = 7;
const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const pick = () => WORDS[Math.floor(next() * WORDS.length)];

function vault(count) {
  const files = [];
  for (let i = 0; i < count; i++) {
    const folder = `${pick()}/${pick()}`;
    files.push({ path: `/v/${folder}/${pick()} ${pick()} ${i % 97}.md`, modified: Math.floor(next() * 1e12) });
  }
  return files;
}

// What is typed after `[[`, a key at a time, then a name that matches nothing.
const typed = 'meeting notes';
const queries = [...typed].map((_, i) => typed.slice(0, i + 1)).concat(['zzq', 'mtgnts']);

const vite = await createServer({ configFile: false, root: process.cwd(), logLevel: 'error', server: { middlewareMode: true } });
try {
  const { buildNoteIndex } = await vite.ssrLoadModule('/src/base/noteIndex.ts');
  const { filterNotes } = await vite.ssrLoadModule('/src/editor/noteFilter.ts');
  const { wikiMenuField, setNoteIndex, activeWikiMenu } = await vite.ssrLoadModule('/src/editor/wikiCompletion.ts');
  // The editor's modules take the package as Node loads it; so must this script.
  const { EditorState } = await import('@codemirror/state');

  const indexes = { 100: buildNoteIndex('/v', vault(100)), 20000: buildNoteIndex('/v', vault(20_000)) };
  indexes[100_000] = buildNoteIndex('/v', vault(100_000));
  const floorNames = indexes[100_000].notes.map((note) => note.lowerLink);

  // A long document: the cost of a key must not follow it.
  const body = 'Some text of the document, long enough to be a paragraph.\n'.repeat(20_000);
  const editors = Object.fromEntries(
    Object.entries(indexes).map(([size, index]) => {
      const state = EditorState.create({ doc: body + '[[', selection: { anchor: body.length + 2 }, extensions: wikiMenuField });
      return [size, state.update({ effects: setNoteIndex.of(index) }).state];
    }),
  );
  // One key: the whole query typed so far replaces what is after `[[`.
  const key = (state, query) => {
    const from = body.length + 2;
    const after = state.update({ changes: { from, to: state.doc.length, insert: query }, selection: { anchor: from + query.length } }).state;
    return activeWikiMenu(after);
  };

  const cases = {
    'floor: Array.filter, 100,000': (query) => floorNames.filter((name) => name.includes(query)).slice(0, 50),
    'filterNotes, 100,000': (query) => filterNotes(indexes[100_000], query),
    'key in the editor, 100,000': (query) => key(editors[100_000], query),
    'key in the editor, 20,000': (query) => key(editors[20000], query),
    'key in the editor, 100': (query) => key(editors[100], query),
  };
  const times = Object.fromEntries(Object.keys(cases).map((name) => [name, []]));
  for (const run of Object.values(cases)) for (const query of queries) run(query); // warm up
  const entries = Object.entries(cases);
  for (let run = 0; run < RUNS; run++) {
    for (const [q, query] of queries.entries()) {
      // The order turns from round to round, so no case always pays for the
      // garbage the one before it left (the editor's cases make plenty).
      const turn = (run + q) % entries.length;
      for (const [name, perform] of [...entries.slice(turn), ...entries.slice(0, turn)]) {
        const start = performance.now();
        perform(query);
        times[name].push(performance.now() - start);
      }
    }
  }
  const sorted = (list) => [...list].sort((a, b) => a - b);
  const median = (list) => sorted(list)[Math.floor(list.length / 2)];
  const p95 = (list) => sorted(list)[Math.floor(list.length * 0.95)];
  const floor = median(times['floor: Array.filter, 100,000']);
  console.log(`== One key after "[[" (${queries.length} queries x ${RUNS} runs, interleaved, 1 MB document)`);
  console.log(`${'case'.padEnd(30)} ${'median ms'.padStart(10)} ${'p95 ms'.padStart(8)} ${'vs floor'.padStart(9)}`);
  for (const [name, list] of Object.entries(times)) {
    const ms = median(list);
    console.log(`${name.padEnd(30)} ${ms.toFixed(3).padStart(10)} ${p95(list).toFixed(3).padStart(8)} ${(ms / floor).toFixed(2).padStart(9)}`);
  }
  const ratio = p95(times['key in the editor, 20,000']) / p95(times['key in the editor, 100']);
  console.log(`key p95, 20,000 notes vs 100: ${ratio.toFixed(2)}`);
  console.log('goal: filterNotes at most 1.50 of the floor');
  console.log(`load average: ${loadavg().map((n) => n.toFixed(2)).join(' ')}`);
} finally {
  await vite.close();
}
