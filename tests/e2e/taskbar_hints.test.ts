// The overlay and the toolbar stay out of the taskbar and the pager from their
// creation on, through every show, hide and mode change.
import { describe, expect, it } from 'vitest';
import { startWithBridge } from './host_bridge';
import { XDisplay, eventually } from './x11';

const x = new XDisplay();
const HINTS = ['_NET_WM_STATE_SKIP_TASKBAR', '_NET_WM_STATE_SKIP_PAGER'];

/** The atoms of a window's _NET_WM_STATE. */
function wmState(id: number): string[] {
  const out = x.run('xprop', ['-id', String(id), '_NET_WM_STATE']);
  const list = /=\s*(.*)$/m.exec(out)?.[1] ?? '';
  return list
    .split(',')
    .map((a) => a.trim())
    .filter(Boolean);
}

function expectHints(windows: Record<string, number>, when: string): void {
  for (const [name, id] of Object.entries(windows)) {
    expect.soft(wmState(id), `${name} ${when}`).toEqual(expect.arrayContaining(HINTS));
  }
}

describe('taskbar and pager hints', () => {
  it('the overlay and the toolbar carry both hints before and after every show, hide and mode change', async () => {
    const { bridge } = await startWithBridge();
    const [overlay] = x.quilletWindows();
    expect(x.geometry(overlay).mapped).toBe(false);
    expectHints({ overlay }, 'at start, still hidden');

    x.movePointer(700, 400);
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
    await eventually(() => (x.geometry(overlay).mapped ? true : undefined), 'the overlay to be shown');
    expectHints({ overlay }, 'while drawing');

    expect(await bridge.invoke('set_toolbar_popup', { visible: true, x: 100, y: 100, height: 234 })).toEqual({ ok: true, value: null });
    const toolbar = await eventually(() => x.quilletWindows().find((id) => id !== overlay && x.geometry(id).mapped), 'the toolbar popup');
    const both = { overlay, toolbar };
    expectHints(both, 'with the toolbar shown');

    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration']);
    expectHints(both, 'in click-through');
    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing']);
    expectHints(both, 'back from click-through');

    expect(await bridge.invoke('set_whiteboard_mode', { active: true })).toEqual({ ok: true, value: null });
    expectHints(both, 'on the whiteboard');

    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing', 'hidden']);
    await eventually(() => (x.shownOverlay() === undefined ? true : undefined), 'every window to be hidden');
    expectHints(both, 'hidden');

    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing', 'hidden', 'drawing']);
    await eventually(() => (x.geometry(overlay).mapped ? true : undefined), 'the overlay to be shown again');
    expectHints(both, 'shown again');
  });
});
