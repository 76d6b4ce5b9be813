import { defineConfig } from 'vitest/config';

// Flows driven through Debian's Chromium against the built page and a fake host.
export default defineConfig({
  test: {
    include: ['tests/ui/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['tests/ui/harness/serveDist.ts'],
    fileParallelism: true,
    maxWorkers: 2,
    testTimeout: 30_000,
    hookTimeout: 60_000,
  },
});
