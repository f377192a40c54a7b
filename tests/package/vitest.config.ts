import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// The installed package: /usr/bin/quillet as apt installed it (scripts/test-package
// installs the package before and removes it after), on private X displays.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['**/*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // The DevTools client in tests/e2e/cdp.ts uses Node's WebSocket.
    execArgv: ['--experimental-websocket'],
  },
});
