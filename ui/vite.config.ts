import { defineConfig, type Plugin } from 'vite';
import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { projectVersion } from './projectVersion';

// The page's one inline script (it tags the settings window before the first
// paint) is allowed by its hash, so the policy still refuses every other
// inline script.
function inlineScriptHash(): Plugin {
  return {
    name: 'quillet-inline-script-hash',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const match = /<script>([\s\S]*?)<\/script>/.exec(html);
        if (!match) throw new Error('index.html lost its inline class script');
        const digest = createHash('sha256').update(match[1]).digest('base64');
        return html.replace('%CLASS_SCRIPT_HASH%', `'sha256-${digest}'`);
      },
    },
  };
}

// The bundle is embedded into the host executable and served from its own
// scheme; relative asset paths keep it independent of the origin.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  plugins: [inlineScriptHash()],
  define: { __QUILLET_VERSION__: JSON.stringify(projectVersion()) },
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'chrome102',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
