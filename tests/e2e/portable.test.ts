// Portable mode: a "quillet.portable" file beside the executable keeps every
// file Quillet makes in the "data" folder beside it.
import { copyFileSync, existsSync, readdirSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { EXECUTABLE, OVERLAY_READY, freshFolder, startApp } from './app';

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((e) => !e.isDirectory())
    .map((e) => relative(dir, join(e.parentPath ?? e.path, e.name)));
}

describe('portable mode', () => {
  it('creates nothing under the home folder', async () => {
    const install = freshFolder('quillet-portable-');
    const home = freshFolder('quillet-home-');
    copyFileSync(EXECUTABLE, join(install, 'quillet'));
    writeFileSync(join(install, 'quillet.portable'), '');

    const app = startApp({ executable: join(install, 'quillet'), home });
    await app.waitFor(OVERLAY_READY);
    await app.waitFor('Starting Quillet (portable mode)');
    app.child.kill('SIGTERM');
    expect(await app.exit).toEqual({ code: 0, signal: null });

    expect(readdirSync(home, { recursive: true })).toEqual([]);
    const data = filesUnder(join(install, 'data'));
    expect(data.some((f) => f.startsWith('logs/quillet.log.'))).toBe(true);
    expect(existsSync(join(install, 'data', 'webview'))).toBe(true);
  });
});
