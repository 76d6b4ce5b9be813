// Preview latency in the real program, for a 10 KB, a 100 KB and a 1 MB
// document with headings, lists, tables, code and math: each of 200 keys
// typed at the end of the first paragraph waits until the preview shows it.
// Reports keystroke-to-preview-updated and keystroke-to-paint (p50/p95), the
// floor (`renderMarkdown` alone on the same text, in the same engine), their
// ratios, and the time to build the standalone HTML export of the 1 MB document.
// Measures, asserts nothing. Run under an X server: xvfb-run -a node e2e/bench/preview.mjs
import { documentOf, firstParagraph } from './docs.mjs';
import { floorBundle } from './floorBundle.mjs';
import { typeInto, typedText, percentiles, ms } from './session.mjs';

const count = Number(process.env.KEYSTROKES ?? 200);
const floorRuns = Number(process.env.FLOOR_RUNS ?? 7);
const bundle = await floorBundle();

// Times the page's own functions on the text now in the editor's document.
// WebDriver's scripts do not see the page's own objects, so the text is rebuilt here.
function timings(doc, withExport) {
  return async (driver, keys) => {
    const text = doc.replace(firstParagraph, firstParagraph + typedText(count).slice(0, keys));
    return driver.executeAsyncScript(
      `${bundle}
       const [text, runs, withExport, done] = arguments;
       const { renderMarkdown, buildStandaloneHtml } = velloranBench;
       (async () => {
         const floor = [];
         renderMarkdown(text);
         for (let i = 0; i < runs; i++) {
           const t0 = performance.now();
           renderMarkdown(text);
           floor.push(performance.now() - t0);
           await new Promise((r) => setTimeout(r, 0));
         }
         const exportTimes = [];
         if (withExport) {
           for (let i = 0; i < 3; i++) {
             const t0 = performance.now();
             await buildStandaloneHtml(text, 'bench', 'light');
             exportTimes.push(performance.now() - t0);
           }
         }
         done({ floor, exportTimes, length: text.length });
       })().catch((e) => done({ error: String(e) }));`,
      text,
      floorRuns,
      withExport,
    );
  };
}

const results = [];
// SIZES=10KB,100KB picks sizes by name (spaces dropped).
const all = [['10 KB', 10 * 1024], ['100 KB', 100 * 1024], ['1 MB', 1024 * 1024]];
const wanted = process.env.SIZES?.split(',');
for (const [name, bytes] of all.filter(([n]) => !wanted || wanted.includes(n.replace(' ', '')))) {
  const doc = documentOf(bytes);
  const run = await typeInto(doc, {
    where: 'top',
    count,
    waitPreview: true,
    label: `preview-${bytes}`,
    then: timings(doc, bytes >= 1024 * 1024),
  });
  if (run.extra?.error) throw new Error(run.extra.error);
  results.push({
    name,
    preview: percentiles(run.preview),
    paint: percentiles(run.paint),
    floor: percentiles(run.extra.floor),
    exportTimes: run.extra.exportTimes,
    keys: run.keys,
    load: run.load,
  });
}

console.log(`== Preview: ${count} keys at the end of the first paragraph, each waiting for the preview, split view`);
console.log('size     preview p50/p95          paint p50/p95      floor p50   preview p95 : floor   keys  load (start-end)');
for (const r of results) {
  console.log(
    `${r.name.padEnd(7)} ${ms(r.preview.p50).padStart(10)} ${ms(r.preview.p95).padStart(10)}  ${ms(r.paint.p50).padStart(9)} ${ms(r.paint.p95).padStart(9)}  ${ms(r.floor.p50).padStart(10)}  ${(r.preview.p95 / r.floor.p50).toFixed(2).padStart(19)}  ${String(r.keys).padStart(4)}  ${r.load.map((l) => l.toFixed(1)).join('-')}`,
  );
}
const big = results.find((r) => r.name === '1 MB');
if (big) console.log(`standalone HTML export of the 1 MB document: median ${ms(percentiles(big.exportTimes).p50)} of ${big.exportTimes.length}`);
console.log('goals: paint p95 under 16 ms at every size; preview p95 within 1.5x the floor at 100 KB and 1 MB');
