// Recording a shortcut that is already bound: while the settings view listens
// the global shortcuts are released, so the combination reaches the view and
// not the hotkey, and they are taken again when recording ends, also when the
// view reloads in the middle of it.
import { describe, expect, it, onTestFinished } from 'vitest';
import { StatusNotifierWatcher } from '../support/tray_host.mjs';
import { useDisplay } from './app';
import { CdpSession, waitForTarget } from './cdp';
import { startWithBridge } from './host_bridge';
import { PrivateDisplay } from './private_display';
import { SessionBus } from './session_bus';
import { eventually } from './x11';

const SUSPENDED = 'Global shortcuts suspended by the settings view';
const RESUMED = 'Global shortcuts resumed';

describe('recording a bound shortcut in the settings window', () => {
  const x = useDisplay(() => PrivateDisplay.start({ compositor: true }));

  it('reaches the recorder instead of toggling drawing, and the hotkeys return when recording ends', async () => {
    const bus = await SessionBus.start();
    onTestFinished(() => bus.stop());
    const watcher = await StatusNotifierWatcher.start(bus.address);
    onTestFinished(() => watcher.stop());
    const { app, bridge, port } = await startWithBridge({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    await watcher.item();
    await watcher.click('Settings');
    const view = await CdpSession.connect(await waitForTarget(port, (url) => url === 'quillet://app/index.html#settings'));
    onTestFinished(() => view.close());
    const settingsWindow = await eventually(() => {
      try {
        const ids = x.xdotool('search', '--name', '^Quillet Settings$').trim().split('\n').filter(Boolean).map(Number);
        return ids.find((id) => x.geometry(id).mapped);
      } catch {
        return undefined;
      }
    }, 'the settings window');
    const count = (text: string) => app.output.split(text).length - 1;
    const logged = (text: string, times: number) => eventually(() => (count(text) >= times ? true : undefined), `"${text}" ${times} times`);
    const inPage = (script: string) =>
      eventually(() => view.evaluate<boolean>(`(() => { ${script} })()`).then((done) => done || undefined), script);
    const editCard = (binding: string) =>
      inPage(`
        document.querySelector('[data-tab="shortcuts"]')?.click();
        const edit = document.querySelector('.st-shortcut[data-binding="${binding}"] button');
        if (!edit) return false;
        edit.click();
        return true;
      `);
    const message = () => view.evaluate<string>("document.querySelector('.st-message')?.textContent ?? ''");

    // Clearing takes the toggle's combination: the duplicate is reported and drawing stays off.
    await editCard('clearDrawing');
    await logged(SUSPENDED, 1);
    x.xdotool('windowfocus', String(settingsWindow));
    x.key('ctrl+shift+d');
    await eventually(
      async () => ((await message()).includes('Duplicate shortcut: Toggle drawing and Clear drawing') ? true : undefined),
      'the duplicate message',
    );
    await logged(RESUMED, 1);
    expect(await bridge.events('overlay-mode-changed')).toEqual([]);
    expect(await view.evaluate('document.querySelector(\'.st-shortcut[data-binding="clearDrawing"] kbd\')?.textContent')).toBe(
      'Ctrl+Shift+C',
    );

    // The toggle itself records its own combination again, which is saved.
    await editCard('toggleDrawing');
    await logged(SUSPENDED, 2);
    x.xdotool('windowfocus', String(settingsWindow));
    x.key('ctrl+shift+d');
    await eventually(async () => ((await message()) === 'Shortcuts saved' ? true : undefined), 'the saved message');
    await logged(RESUMED, 2);
    expect(await bridge.events('overlay-mode-changed')).toEqual([]);

    // A view that reloads while it records gives the hotkeys back.
    await editCard('togglePenetration');
    await logged(SUSPENDED, 3);
    await view.evaluate('location.reload(), true');
    await logged(RESUMED, 3);

    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
  });
});
