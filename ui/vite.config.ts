import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { bundledLicences } from './tools/bundledLicences.ts';

// The installed program's copyright file, made from what this build bundles.
const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));
const licences = bundledLicences({
  programName: 'Velloran Pro',
  programLicence: { file: here('../LICENSE'), license: 'MIT' },
  sourceRoot: here('..'),
  output: here('licenses/copyright'),
});

// The host serves dist/ from its embedded table at the root of its own origin,
// so absolute /assets/ paths are right and nothing may come from the network.
export default defineConfig({
  plugins: [react(), licences.main],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // WebKitGTK on Debian 12 is current enough for modern syntax.
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
  },
  // The preview renders in a module worker; ES output keeps it a module.
  worker: { format: 'es', plugins: () => [licences.worker()] },
});
