import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// End-to-end tests: the real build/quillet on the X display in $DISPLAY
// (scripts/with-display provides a private Xvfb with a compositor).
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // The DevTools client in cdp.ts uses Node's WebSocket.
    execArgv: ['--experimental-websocket'],
  },
});
