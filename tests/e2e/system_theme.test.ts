// The desktop's dark/light setting reaches the views: from the desktop
// portal on a private session bus (a stand-in serving `color-scheme`), live,
// and from the Qt palette when no portal answers.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import type { RunningApp } from './app';
import { type HostBridge, startWithBridge } from './host_bridge';
import { PortalStandIn, SessionBus } from './session_bus';

let app: RunningApp | undefined;
let bridge: HostBridge | undefined;
let bus: SessionBus | undefined;
let portal: PortalStandIn | undefined;
let home: string | undefined;
afterEach(async () => {
  bridge?.close();
  await app?.dispose();
  await portal?.stop();
  await bus?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
  app = bridge = bus = portal = home = undefined;
});

/** Starts the app with the theme preference "system" and the given session bus (none: no bus at all). */
async function startSystemThemed(busAddress: string | undefined) {
  home = mkdtempSync(join(tmpdir(), 'quillet-home-'));
  const dir = join(home, '.config', 'com.quillet.app');
  mkdirSync(dir, { recursive: true });
  const shortcuts = { toggleDrawing: 'Ctrl+Shift+D', clearDrawing: 'Ctrl+Shift+C', togglePenetration: 'Ctrl+Shift+X' };
  writeFileSync(join(dir, 'config.json'), JSON.stringify({ shortcuts, general: { theme: 'system' } }));
  ({ app, bridge } = await startWithBridge({ home, env: { DBUS_SESSION_BUS_ADDRESS: busAddress } }));
}

const viewTheme = () => bridge!.session.evaluate<string | null>("document.documentElement.getAttribute('data-theme')");

describe('the desktop dark/light setting', () => {
  it.each([
    ['ReadOne', true],
    ['the older Read', false],
  ])('a portal answering through %s decides, and a change it announces restyles the view without a restart', async (_how, readOne) => {
    bus = await SessionBus.start();
    portal = await PortalStandIn.start(bus, 1, { readOne });
    await startSystemThemed(bus.address);
    await app!.waitFor('System theme source: desktop portal');
    expect(await bridge!.invoke('get_system_theme')).toEqual({ ok: true, value: 'dark' });
    await expect.poll(viewTheme, { timeout: 5000 }).toBe('dark');

    portal.set(2);
    await expect.poll(() => bridge!.events('system-theme-changed'), { timeout: 5000 }).toEqual(['light']);
    await expect.poll(viewTheme, { timeout: 5000 }).toBe('light');
    // No preference: the palette decides (light under Xvfb), and the source is logged again.
    portal.set(0);
    await app!.waitFor('System theme source: Qt palette');
    portal.set(1);
    await expect.poll(viewTheme, { timeout: 5000 }).toBe('dark');
  });

  it.each([
    ['a session bus without a portal', true],
    ['no session bus', false],
  ])('with %s the Qt palette decides', async (_what, withBus) => {
    if (withBus) bus = await SessionBus.start();
    await startSystemThemed(bus?.address);
    await app!.waitFor('System theme source: Qt palette');
    expect(app!.output).not.toContain('System theme source: desktop portal');
    const answer = await bridge!.invoke('get_system_theme');
    expect(answer).toEqual({ ok: true, value: 'light' });
    await expect.poll(viewTheme, { timeout: 5000 }).toBe('light');
  });
});
