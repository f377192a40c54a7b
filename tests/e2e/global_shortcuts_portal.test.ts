// The global shortcuts on a Wayland session, through the desktop portal's
// GlobalShortcuts (a stand-in on a private session bus): the configured
// bindings are offered as preferred triggers, Activated toggles drawing, and
// a shortcut changed in the settings is bound again.
import { describe, expect, it, onTestFinished } from 'vitest';
import { startWithBridge } from './host_bridge';
import { PortalStandIn, SessionBus } from './session_bus';
import { eventually } from './x11';

const DEFAULT_BIND = 'bound toggle_drawing=CTRL+SHIFT+d clear_drawing=CTRL+SHIFT+c toggle_penetration=CTRL+SHIFT+x';

async function startOnWaylandWithPortal() {
  const bus = await SessionBus.start();
  onTestFinished(() => bus.stop());
  const portal = await PortalStandIn.start(bus, 0, { globalShortcuts: true });
  onTestFinished(() => portal.stop());
  // A Wayland session whose windows Qt still reaches through the X display.
  const { app, bridge } = await startWithBridge({
    env: { DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_SESSION_TYPE: 'wayland', QT_QPA_PLATFORM: 'xcb' },
  });
  await app.waitFor('Global shortcuts through the desktop portal');
  return { app, bridge, portal };
}

const lastBind = (portal: PortalStandIn) => portal.binds().at(-1);

describe('global shortcuts through the desktop portal', () => {
  it('binds the configured shortcuts, and Activated toggles drawing', async () => {
    const { bridge, portal } = await startOnWaylandWithPortal();
    await eventually(() => (lastBind(portal) === DEFAULT_BIND ? true : undefined), 'the default shortcuts bound');
    await expect
      .poll(() => bridge.invoke('get_shortcut_route'), { timeout: 5000 })
      .toEqual({
        ok: true,
        value: {
          route: 'portal',
          triggers: { toggleDrawing: 'CTRL+SHIFT+d', clearDrawing: 'CTRL+SHIFT+c', togglePenetration: 'CTRL+SHIFT+x' },
          gnome: false,
        },
      });

    portal.activate('toggle_drawing');
    await bridge.waitForModes(['drawing']);
    portal.activate('toggle_penetration');
    await bridge.waitForModes(['drawing', 'penetration']);
  });

  it('binds a shortcut changed in the settings again, and a refused bind leaves no trigger', async () => {
    const { app, bridge, portal } = await startOnWaylandWithPortal();
    await eventually(() => (lastBind(portal) === DEFAULT_BIND ? true : undefined), 'the default shortcuts bound');

    const changed = { toggleDrawing: 'Ctrl+Alt+T', clearDrawing: 'Ctrl+Shift+C', togglePenetration: 'Ctrl+Shift+X' };
    expect(await bridge.invoke('save_shortcuts', { shortcuts: changed })).toEqual({ ok: true, value: { ok: true, failed: [] } });
    await eventually(
      () => (lastBind(portal) === DEFAULT_BIND.replace('CTRL+SHIFT+d', 'CTRL+ALT+t') ? true : undefined),
      'the changed shortcut bound',
    );
    // The session of the old bindings is closed, so the old keys are free.
    await eventually(() => (portal.output.includes('closed') ? true : undefined), 'the old session closed');
    await eventually(async () => {
      const routes = (await bridge.events('shortcut-route-changed')) as { triggers: Record<string, string> }[];
      return routes.at(-1)?.triggers.toggleDrawing === 'CTRL+ALT+t' ? true : undefined;
    }, 'the new trigger announced');
    portal.activate('toggle_drawing');
    await bridge.waitForModes(['drawing']);

    portal.refuseNextBind();
    const binds = portal.binds().length;
    expect(await bridge.invoke('save_shortcuts', { shortcuts: { ...changed, toggleDrawing: 'Ctrl+Alt+Y' } })).toEqual({
      ok: true,
      value: { ok: true, failed: [] },
    });
    await app.waitFor("The desktop portal's request for the shortcuts was cancelled by the user");
    expect(portal.binds().length).toBe(binds);
    expect(await bridge.invoke('get_shortcut_route')).toEqual({ ok: true, value: { route: 'portal', triggers: {}, gnome: false } });
  });
});
