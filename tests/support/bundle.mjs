// One ES module of code for a test or benchmark page, built by Vite from a
// small entry that imports the app's sources by their paths.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';

/** The bundled code of `entry` (module source), for page.addScriptTag({ type: 'module', content }). */
export async function bundleForPage(entry) {
  const dir = mkdtempSync(join(tmpdir(), 'quillet-bundle-'));
  try {
    const entryFile = join(dir, 'entry.js');
    writeFileSync(entryFile, entry);
    const result = await build({
      configFile: false,
      logLevel: 'warn',
      build: { write: false, target: 'chrome102', lib: { entry: entryFile, formats: ['es'], fileName: 'page' } },
    });
    return (Array.isArray(result) ? result[0] : result).output[0].code;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
