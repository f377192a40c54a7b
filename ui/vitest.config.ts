import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Logic tests: engine algorithms and services, in node.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  test: { include: ['tests/unit/**/*.test.ts', 'tests/unit/**/*.test.tsx'], environment: 'node' },
});
