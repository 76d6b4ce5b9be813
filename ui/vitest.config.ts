import { defineConfig } from 'vitest/config';

// Pure-logic tests live beside the code; browser flows have their own config.
export default defineConfig({
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'tests/unit/**/*.test.ts', 'tools/**/*.test.ts'],
    environment: 'node',
    // The machines these run on are shared and often loaded; no test here asserts a duration.
    testTimeout: 30_000,
    // Exports carry highlight.js's palettes as text, so tests need those stylesheets' real content.
    css: { include: [/highlight\.js\/styles\//] },
  },
});
