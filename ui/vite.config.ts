import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The host serves dist/ from its embedded table at the root of its own origin,
// so absolute /assets/ paths are right and nothing may come from the network.
export default defineConfig({
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // WebKitGTK on Debian 12 is current enough for modern syntax.
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
  },
  // The preview renders in a module worker; ES output keeps it a module.
  worker: { format: 'es' },
});
