// The tray icon in both trays Qt serves on Linux: a StatusNotifierItem host
// (a watcher stand-in on a private session bus plays the panel) and an XEmbed
// system tray (Debian's trayer). A click toggles drawing, the menu opens the
// settings window on its pages and quits, its labels follow the saved
// locale, and the glyph follows the desktop's dark/light setting live.
import { join } from 'node:path';
import { describe, expect, it, onTestFinished } from 'vitest';
import { StatusNotifierWatcher, startTrayer } from '../support/tray_host.mjs';
import { REPO, useDisplay } from './app';
import { CdpSession, waitForTarget } from './cdp';
import { startWithBridge } from './host_bridge';
import { PrivateDisplay } from './private_display';
import { PortalStandIn, SessionBus } from './session_bus';
import { eventually, type XDisplay } from './x11';

const LIGHT = 2;
const DARK = 1;

/** A private session bus with the desktop portal stand-in (light desktop), both ended after the test. */
async function desktopBus(): Promise<{ bus: SessionBus; portal: PortalStandIn }> {
  const bus = await SessionBus.start();
  onTestFinished(() => bus.stop());
  const portal = await PortalStandIn.start(bus, LIGHT);
  onTestFinished(() => portal.stop());
  return { bus, portal };
}

/** The settings window's X window once it is shown. */
function shownSettingsWindow(x: XDisplay): number | undefined {
  try {
    const ids = x.xdotool('search', '--name', '^Quillet Settings$').trim().split('\n').filter(Boolean).map(Number);
    return ids.find((id) => x.geometry(id).mapped);
  } catch {
    return undefined;
  }
}

/** Each image of a window's _NET_WM_ICON by its width: the mean grey level of its opaque pixels. */
function windowIconGreys(x: XDisplay, id: number): Record<number, number> {
  const text = x.run('xprop', ['-id', String(id), '-notype', '32c', '_NET_WM_ICON']);
  const values = text
    .slice(text.indexOf('=') + 1)
    .split(',')
    .map((v) => Number(v.trim()) >>> 0);
  const greys: Record<number, number> = {};
  for (let at = 0; at + 2 <= values.length;) {
    const [width, height] = values.slice(at, at + 2);
    let opaque = 0;
    let sum = 0;
    for (const argb of values.slice(at + 2, at + 2 + width * height)) {
      if (argb >>> 24 < 128) continue;
      opaque++;
      sum += (((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255)) / 3;
    }
    greys[width] = opaque ? Math.round(sum / opaque) : Number.NaN;
    at += 2 + width * height;
  }
  return greys;
}

const shownPage = (view: CdpSession) => view.evaluate<string | null>("document.querySelector('main.settings-view')?.dataset.page ?? null");

describe('tray icon as a StatusNotifierItem', () => {
  const x = useDisplay(() => PrivateDisplay.start({ compositor: true }));

  async function start() {
    const { bus, portal } = await desktopBus();
    const watcher = await StatusNotifierWatcher.start(bus.address);
    onTestFinished(() => watcher.stop());
    const started = await startWithBridge({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    await watcher.item();
    return { ...started, watcher, portal };
  }

  it('toggles drawing on Activate and carries its labels in English, then in Chinese after save_locale', async () => {
    const { bridge, watcher } = await start();
    const labels = async () => (await watcher.menu()).map((e) => (e.type === 'separator' ? '|' : e.label));
    expect(await labels()).toEqual(['Settings', 'Help', 'About', '|', 'Quit']);
    expect(await watcher.tooltip()).toBe('Quillet - Screen annotation');

    await watcher.activate();
    await bridge.waitForModes(['drawing']);
    await watcher.activate();
    await bridge.waitForModes(['drawing', 'hidden']);

    expect(await bridge.invoke('save_locale', { locale: 'zh-CN' })).toEqual({ ok: true, value: null });
    await eventually(
      async () => (JSON.stringify(await labels()) === JSON.stringify(['设置', '使用帮助', '关于', '|', '退出']) ? true : undefined),
      'the Chinese menu',
    );
    expect(await watcher.tooltip()).toBe('Quillet - 屏幕标注工具');
    expect(await bridge.invoke('save_locale', { locale: 'en' })).toEqual({ ok: true, value: null });
    await eventually(async () => ((await labels())[0] === 'Settings' ? true : undefined), 'the English menu');
  });

  it('opens the settings window on the chosen page, switches an open one without reloading it, and quits', async () => {
    const { app, bridge, port, watcher } = await start();
    await watcher.click('About');
    const view = await CdpSession.connect(await waitForTarget(port, (url) => url === 'quillet://app/index.html#settings/about'));
    onTestFinished(() => view.close());
    const id = await eventually(() => shownSettingsWindow(x), 'the settings window');
    const { width, height } = x.geometry(id);
    expect([width, height]).toEqual([660, 500]);
    expect(x.run('xprop', ['-id', String(id), 'WM_NORMAL_HINTS'])).toMatch(/minimum size: 540 by 420/);
    // The dark appearance on a light desktop: a white title-bar glyph and a black taskbar glyph.
    const icons = windowIconGreys(x, id);
    expect(icons[16]).toBeGreaterThan(215);
    expect(icons[32]).toBeLessThan(40);
    await eventually(async () => ((await shownPage(view)) === 'about' ? true : undefined), 'the about page');

    await view.evaluate('window.__sameDocument = true');
    for (const [label, page] of [
      ['Help', 'help'],
      ['Settings', 'help'], // no page asked for: the window keeps its page
      ['About', 'about'],
    ]) {
      await watcher.click(label);
      await eventually(async () => ((await shownPage(view)) === page ? true : undefined), `the ${page} page after ${label}`);
    }
    expect(await view.evaluate('window.__sameDocument')).toBe(true);

    // Closed from its title bar it hides; "Settings" shows the same window again, on the default page.
    x.run('/usr/bin/python3', [join(REPO, 'tests', 'support', 'close_window.py'), String(id)]);
    await eventually(() => (x.geometry(id).mapped ? undefined : true), 'the window to hide');
    await watcher.click('Settings');
    await eventually(() => (x.geometry(id).mapped ? true : undefined), 'the window again');
    await eventually(async () => ((await shownPage(view)) === 'general' ? true : undefined), 'the general page');
    expect(await view.evaluate('window.__sameDocument')).toBe(true);

    // A light appearance turns the title-bar glyph black; the taskbar glyph stays with the desktop.
    expect(await bridge.invoke('apply_app_theme', { preference: 'light' })).toEqual({ ok: true, value: null });
    await eventually(() => (windowIconGreys(x, id)[16] < 40 ? true : undefined), 'the black title-bar glyph');
    expect(windowIconGreys(x, id)[32]).toBeLessThan(40);

    await watcher.click('Quit');
    expect(await app.exit).toEqual({ code: 0, signal: null });
  });

  it('swaps the glyph when the desktop turns dark, without a restart', async () => {
    const { watcher, portal } = await start();
    const greys = async () => (await watcher.pixmaps()).map((p) => p.grey);
    await eventually(async () => ((await greys()).every((g) => g !== null && g < 40) ? true : undefined), 'the black glyph');
    portal.set(DARK);
    await eventually(async () => ((await greys()).every((g) => g !== null && g > 215) ? true : undefined), 'the white glyph');
  });
});

describe('tray icon in an XEmbed system tray', () => {
  const x = useDisplay(() => PrivateDisplay.start({ compositor: true }));

  /** The app's icon window embedded in trayer's panel, once it is there. */
  function embeddedIcon(): number | undefined {
    const tree = x.run('xwininfo', ['-root', '-tree']);
    const lines = tree.split('\n');
    const panel = lines.findIndex((l) => /"panel": \("panel" "trayer"\)/.test(l));
    if (panel < 0) return undefined;
    const indent = (l: string) => l.length - l.trimStart().length;
    for (let i = panel + 1; i < lines.length && (lines[i].trim() === '' || indent(lines[i]) > indent(lines[panel])); i++) {
      const found = /^\s+(0x[0-9a-f]+) "Quillet": \("quillet"/.exec(lines[i]);
      if (found) return Number.parseInt(found[1], 16);
    }
    return undefined;
  }

  /** Pixels of the icon on screen: how many are dark and how many white. */
  function iconInk(id: number): { dark: number; white: number } {
    const g = x.geometry(id);
    const shot = x.screenshot();
    let dark = 0;
    let white = 0;
    for (let py = g.y; py < g.y + g.height; py++) {
      for (let px = g.x; px < g.x + g.width; px++) {
        const [r, gr, b] = shot.pixel(px, py);
        if (r < 60 && gr < 60 && b < 60) dark++;
        if (r > 245 && gr > 245 && b > 245) white++;
      }
    }
    return { dark, white };
  }

  async function start() {
    const { bus, portal } = await desktopBus();
    const trayer = await startTrayer();
    onTestFinished(() => trayer.stop());
    const started = await startWithBridge({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    const icon = await eventually(() => embeddedIcon(), 'the icon in the tray');
    return { ...started, portal, icon };
  }

  const centre = (id: number) => {
    const g = x.geometry(id);
    return [g.x + Math.floor(g.width / 2), g.y + Math.floor(g.height / 2)] as const;
  };

  /** The app's shown windows. */
  const shownWindows = () => x.xdotool('search', '--onlyvisible', '--class', 'quillet').trim().split('\n').filter(Boolean).map(Number);
  /** A menu-sized window of the app shown since `before` was taken. */
  const newMenu = (before: number[]) => shownWindows().find((id) => !before.includes(id) && x.geometry(id).width < 400);

  it('is embedded, and a left click toggles drawing without opening the menu', async () => {
    const { bridge, icon } = await start();
    const idle = shownWindows();
    x.movePointer(...centre(icon));
    x.xdotool('click', '1');
    await bridge.waitForModes(['drawing']);
    expect(newMenu(idle)).toBeUndefined();
  });

  it('opens its menu on a right click, and Quit exits 0', async () => {
    const { app, bridge, icon } = await start();
    const idle = shownWindows();
    x.movePointer(...centre(icon));
    x.xdotool('click', '3');
    const menu = await eventually(() => newMenu(idle), 'the tray menu');
    // Four entries and a separator; the last is Quit.
    const { x: left, y: top, height } = x.geometry(menu);
    expect(height).toBeGreaterThan(60);
    expect(await bridge.events('overlay-mode-changed')).toEqual([]); // a right click does not toggle drawing
    x.movePointer(left + 30, top + height - 10);
    x.xdotool('click', '1');
    expect(await app.endedWithin(10_000)).toEqual({ code: 0, signal: null });
  });

  it('swaps the glyph when the desktop turns dark, without a restart', async () => {
    const { portal, icon } = await start();
    await eventually(() => (iconInk(icon).dark > 20 ? true : undefined), 'the black glyph');
    portal.set(DARK);
    await eventually(() => {
      const ink = iconInk(icon);
      return ink.dark === 0 && ink.white > 20 ? true : undefined;
    }, 'the white glyph');
  });
});
