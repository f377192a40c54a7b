// Portable mode: a "quillet.portable" file beside the executable keeps every
// file Quillet makes in the "data" folder beside it.
import { copyFileSync, existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { EXECUTABLE, OVERLAY_READY, startApp, type RunningApp } from './app';

let app: RunningApp | undefined;
const folders: string[] = [];
afterEach(async () => {
  await app?.dispose();
  app = undefined;
  for (const f of folders.splice(0)) rmSync(f, { recursive: true, force: true });
});

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((e) => !e.isDirectory())
    .map((e) => relative(dir, join(e.parentPath ?? e.path, e.name)));
}

describe('portable mode', () => {
  it('creates nothing under the home folder', async () => {
    const install = mkdtempSync(join(tmpdir(), 'quillet-portable-'));
    const home = mkdtempSync(join(tmpdir(), 'quillet-home-'));
    folders.push(install, home);
    copyFileSync(EXECUTABLE, join(install, 'quillet'));
    writeFileSync(join(install, 'quillet.portable'), '');

    app = startApp({ executable: join(install, 'quillet'), home });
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
