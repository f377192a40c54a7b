// The copy apt installed, run as a user would run it: /usr/bin/quillet from a
// folder that has nothing of Quillet in it, with a home of its own that
// scripts/test-package keeps to check after the package is removed.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it, onTestFinished } from 'vitest';
import { projectVersion } from '../../ui/projectVersion';
import { StatusNotifierWatcher } from '../support/tray_host.mjs';
import { freshFolder, useDisplay } from '../e2e/app';
import { CdpSession, waitForTarget } from '../e2e/cdp';
import { startDrawing } from '../e2e/host_bridge';
import { PrivateDisplay } from '../e2e/private_display';
import { SessionBus } from '../e2e/session_bus';
import { eventually } from '../e2e/x11';

const INSTALLED = '/usr/bin/quillet';

const home = process.env.QUILLET_PACKAGE_HOME;

describe('the installed package', () => {
  const x = useDisplay(() => PrivateDisplay.start({ compositor: true }));

  it('names the CMake project version', () => {
    expect(execFileSync(INSTALLED, ['--version']).toString()).toBe(`quillet ${projectVersion()}\n`);
  });

  it('draws with the hotkey, starts itself at sign-in from /usr/bin and leaves updates to the package manager', async () => {
    if (!home) throw new Error('QUILLET_PACKAGE_HOME names the home that scripts/test-package checks after the removal');
    const bus = await SessionBus.start();
    onTestFinished(() => bus.stop());
    const watcher = await StatusNotifierWatcher.start(bus.address);
    onTestFinished(() => watcher.stop());
    const { app, bridge, port } = await startDrawing(x, [200, 300], {
      executable: INSTALLED,
      home,
      cwd: freshFolder('quillet-neutral-'),
      env: { DBUS_SESSION_BUS_ADDRESS: bus.address },
    });
    expect(app.output).toContain('Install kind: package-managed');

    // A pen stroke in the default red, dragged across the overlay.
    x.xdotool('mousemove', '200', '300', 'mousedown', '1');
    for (const px of [260, 320, 380, 440, 500]) x.xdotool('mousemove', String(px), '300');
    x.xdotool('mouseup', '1');
    const isRed = ([r, g, b]: number[]) => r > 150 && g < 110 && b < 110;
    await eventually(() => (isRed(x.screenshot().pixel(350, 300)) ? true : undefined), 'red ink on the screen');

    const entry = readFileSync(join(home, '.config', 'autostart', 'com.quillet.app.desktop'), 'utf8');
    expect(entry).toContain('\nExec="/usr/bin/quillet"\n');

    await watcher.item();
    await watcher.click('About');
    const view = await CdpSession.connect(await waitForTarget(port, (url) => url === 'quillet://app/index.html#settings/about'));
    onTestFinished(() => view.close());
    const area = () => view.evaluate<string | null>("document.querySelector('.st-update-area')?.textContent ?? null");
    const says = (text: string) => eventually(async () => ((await area()) === text ? true : undefined), text);
    await says("Installed by your system's package manager: updates come through it.");
    expect(await view.evaluate<number>("document.querySelectorAll('.st-update-area button').length")).toBe(0);
    // A language picked in another window reaches the settings window through the shared web storage.
    await bridge.session.evaluate("localStorage.setItem('quillet-locale', 'zh-CN'); true");
    await says('此版本由系统的软件包管理器安装，请通过软件包管理器更新。');
    expect(await view.evaluate<number>("document.querySelectorAll('.st-update-area button').length")).toBe(0);
    // Nor does the host fetch or install anything, whoever asks.
    expect(await bridge.invoke('check_update')).toEqual({ ok: false, error: "this copy is updated by the system's package manager" });
    expect(await bridge.invoke('download_and_install_update')).toMatchObject({ ok: false });
    expect(app.output).not.toMatch(/Command check_update from settings/);
  });
});
