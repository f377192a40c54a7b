// Quillet's verbs in GNOME's own custom keyboard shortcuts, on a Wayland
// session without the global-shortcuts portal: GSettings through its keyfile
// backend in the test's home, with GNOME's schemas installed. The switch adds
// the entries, a saved shortcut updates them, and turning it off removes
// exactly Quillet's, leaving an entry of the user's as it was.
import { execFileSync } from 'node:child_process';
import { describe, expect, it, onTestFinished } from 'vitest';
import { EXECUTABLE, freshFolder } from './app';
import { startWithBridge } from './host_bridge';
import { SessionBus } from './session_bus';
import { eventually } from './x11';

const LIST = 'org.gnome.settings-daemon.plugins.media-keys';
const ENTRY = 'org.gnome.settings-daemon.plugins.media-keys.custom-keybinding';
const DIR = '/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/';
const OWN = `${DIR}custom0/`;

function gsettingsIn(home: string) {
  const env = { ...process.env, HOME: home, GSETTINGS_BACKEND: 'keyfile' };
  const run = (...args: string[]) => execFileSync('gsettings', args, { env, encoding: 'utf8' }).trim();
  return {
    set: (schema: string, key: string, value: string) => run('set', schema, key, value),
    list: () => run('get', LIST, 'custom-keybindings'),
    entry: (path: string) => ['name', 'command', 'binding'].map((key) => run('get', `${ENTRY}:${path}`, key)),
  };
}

describe("GNOME's custom keyboard shortcuts", () => {
  it('carry the verbs while the switch is on, follow a saved shortcut, and go when it is off', async () => {
    const home = freshFolder('quillet-gnome-');
    const gsettings = gsettingsIn(home);
    gsettings.set(LIST, 'custom-keybindings', `['${OWN}']`);
    for (const [key, value] of [
      ['name', "'Terminal'"],
      ['command', "'gnome-terminal'"],
      ['binding', "'<Super>t'"],
    ])
      gsettings.set(`${ENTRY}:${OWN}`, key, value);
    const bus = await SessionBus.start();
    onTestFinished(() => bus.stop());
    const { app, bridge } = await startWithBridge({
      home,
      env: {
        DBUS_SESSION_BUS_ADDRESS: bus.address,
        XDG_SESSION_TYPE: 'wayland',
        XDG_CURRENT_DESKTOP: 'ubuntu:GNOME',
        GSETTINGS_BACKEND: 'keyfile',
        QT_QPA_PLATFORM: 'xcb',
      },
    });
    await app.waitFor('No desktop portal for global shortcuts');
    expect(await bridge.invoke('get_shortcut_route')).toEqual({ ok: true, value: { route: 'none', triggers: {}, gnome: true } });
    expect(gsettings.list()).toBe(`['${OWN}']`);

    expect(await bridge.invoke('save_general_field', { key: 'gnomeShortcuts', value: true })).toEqual({ ok: true, value: { ok: true } });
    expect(gsettings.list()).toBe(`['${OWN}', '${DIR}quillet-toggle/', '${DIR}quillet-click-through/']`);
    expect(gsettings.entry(`${DIR}quillet-toggle/`)).toEqual([
      "'Quillet: Toggle annotation'",
      `"'${EXECUTABLE}' --toggle"`,
      "'<Control><Shift>d'",
    ]);
    expect(gsettings.entry(`${DIR}quillet-click-through/`)[1]).toBe(`"'${EXECUTABLE}' --click-through"`);

    const shortcuts = { toggleDrawing: 'Ctrl+Alt+T', clearDrawing: 'Ctrl+Shift+C', togglePenetration: 'Ctrl+Shift+X' };
    expect(await bridge.invoke('save_shortcuts', { shortcuts })).toEqual({ ok: true, value: { ok: true, failed: [] } });
    await eventually(() => (gsettings.entry(`${DIR}quillet-toggle/`)[2] === "'<Control><Alt>t'" ? true : undefined), 'the new binding');

    expect(await bridge.invoke('save_general_field', { key: 'gnomeShortcuts', value: false })).toEqual({ ok: true, value: { ok: true } });
    expect(gsettings.list()).toBe(`['${OWN}']`);
    expect(gsettings.entry(`${DIR}quillet-toggle/`)).toEqual(["''", "''", "''"]);
    expect(gsettings.entry(OWN)).toEqual(["'Terminal'", "'gnome-terminal'", "'<Super>t'"]);
  });
});
