// Builds floorEntry.ts into one classic script that defines
// `velloranBench` ({ renderMarkdown, buildStandaloneHtml }), to be prefixed to
// a script run in the program's page with WebDriver's executeAsyncScript.
import { resolve } from 'node:path';
import { createRequire } from 'node:module';

const ui = resolve(import.meta.dirname, '../../ui');
const require = createRequire(resolve(ui, 'package.json'));

export async function floorBundle() {
  const { build } = await import(require.resolve('vite'));
  const output = await build({
    configFile: false,
    root: ui,
    logLevel: 'warn',
    resolve: {
      alias: [{ find: /^.*\/loadMermaid$/, replacement: resolve(import.meta.dirname, 'noDiagrams.ts') }],
    },
    build: {
      write: false,
      target: 'es2022',
      minify: true,
      lib: { entry: resolve(import.meta.dirname, 'floorEntry.ts'), formats: ['iife'], name: 'velloranBench' },
    },
  });
  const chunks = (Array.isArray(output) ? output : [output]).flatMap((o) => o.output);
  const js = chunks.find((c) => c.type === 'chunk');
  return js.code;
}
