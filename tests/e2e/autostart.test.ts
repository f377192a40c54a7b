// Launch at sign-in: the XDG autostart entry follows general.autoStart, and
// the start-up list is the truth the configuration follows.
import { existsSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { EXECUTABLE, OVERLAY_READY, configFolder, freshFolder, startApp } from './app';
import { startWithBridge } from './host_bridge';

const entryIn = (configHome: string) => join(configHome, 'autostart', 'com.quillet.app.desktop');

describe('autostart', () => {
  it('the first start writes the entry for the running executable, and a later start writes a removed one again', async () => {
    const home = freshFolder('quillet-home-');
    const configHome = join(home, 'own-config');
    const env = { XDG_CONFIG_HOME: configHome };
    const first = startApp({ home, env });
    await first.waitFor(OVERLAY_READY);
    const entry = readFileSync(entryIn(configHome), 'utf8');
    expect(entry).toContain('[Desktop Entry]\n');
    expect(entry).toContain(`\nExec="${realpathSync(EXECUTABLE)}"\n`);
    expect(existsSync(entryIn(join(home, '.config')))).toBe(false);
    await first.dispose();

    rmSync(entryIn(configHome));
    const second = startApp({ home, env });
    await second.waitFor(OVERLAY_READY);
    expect(readFileSync(entryIn(configHome), 'utf8')).toBe(entry);
  });

  it('the settings commands switch the entry, and saving the preference brings it back in line', async () => {
    const { app, bridge } = await startWithBridge();
    const entry = entryIn(join(app.home, '.config'));
    expect(await bridge.invoke('supports_autostart')).toEqual({ ok: true, value: true });
    expect(await bridge.invoke('is_autostart_enabled')).toEqual({ ok: true, value: true });

    expect(await bridge.invoke('set_autostart_enabled', { enabled: false })).toEqual({ ok: true, value: null });
    expect(existsSync(entry)).toBe(false);
    expect(await bridge.invoke('is_autostart_enabled')).toEqual({ ok: true, value: false });

    // The stored preference is still true: saving it registers again.
    expect(await bridge.invoke('save_general_field', { key: 'autoStart', value: true })).toEqual({ ok: true, value: { ok: true } });
    expect(existsSync(entry)).toBe(true);
  });

  it('when the entry cannot be written the configuration takes the real state', async () => {
    const home = freshFolder('quillet-home-');
    // A file where the autostart folder belongs: nothing can be written into it.
    mkdirSync(join(home, '.config'), { recursive: true });
    writeFileSync(join(home, '.config', 'autostart'), '');
    const app = startApp({ home });
    await app.waitFor(OVERLAY_READY);
    expect(app.output).toContain('Failed to enable autostart: ');
    expect(app.output).toContain('Autostart preference true diverged from OS state false; updating config');
    const saved = JSON.parse(readFileSync(join(configFolder(home), 'config.json'), 'utf8'));
    expect(saved.general.autoStart).toBe(false);
  });
});
