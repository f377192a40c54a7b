import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Logic tests: engine algorithms and services, in node.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  // Long randomised sessions run for seconds on a loaded machine; the timeout only guards against hangs.
  test: { include: ['tests/unit/**/*.test.ts', 'tests/unit/**/*.test.tsx'], environment: 'node', testTimeout: 60_000 },
});
