import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// View tests: the built page in Debian's Chromium, driven by playwright-core,
// with a fake host in place of the native bridge.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['tests/browser/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['tests/browser/global-setup.ts'],
    testTimeout: 60_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
