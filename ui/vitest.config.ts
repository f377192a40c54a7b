import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';
import { projectVersion } from './projectVersion';

// Logic tests: engine algorithms and services, in node.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  // As the page build puts it in (vite.config.ts).
  define: { __QUILLET_VERSION__: JSON.stringify(projectVersion()) },
  // Long randomised sessions run for seconds on a loaded machine; the timeout only guards against hangs.
  test: { include: ['tests/unit/**/*.test.ts', 'tests/unit/**/*.test.tsx'], environment: 'node', testTimeout: 60_000 },
});
