// Builds the typing floor's page (editorFloorEntry.ts and the language chunks
// it loads on demand) from the page's own node_modules into `outDir`, with an
// index.html that fills the window with the editor. The floor window
// (host/bench/startup_floor --page DIR) serves that folder.
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { createRequire } from 'node:module';

const ui = resolve(import.meta.dirname, '../../ui');
const require = createRequire(resolve(ui, 'package.json'));

const indexHtml = `<!doctype html><html><head><meta charset="utf-8"><title>floor</title>
<style>html, body { height: 100%; margin: 0; } .cm-editor { height: 100%; }</style>
<script type="module" src="/floor.js"></script></head><body></body></html>`;

export async function buildEditorFloor(outDir) {
  const { build } = await import(require.resolve('vite'));
  await build({
    configFile: false,
    root: ui,
    logLevel: 'warn',
    // The entry lies outside ui/, so its packages are looked up in ui's node_modules.
    resolve: { alias: [{ find: /^(codemirror|@codemirror\/[a-z-]+)$/, replacement: resolve(ui, 'node_modules/$1') }] },
    build: {
      outDir,
      emptyOutDir: true,
      target: 'es2022',
      minify: true,
      lib: { entry: resolve(import.meta.dirname, 'editorFloorEntry.ts'), formats: ['es'], fileName: () => 'floor.js' },
    },
  });
  writeFileSync(resolve(outDir, 'index.html'), indexHtml);
  return outDir;
}
