import { beforeEach, describe, expect, it, vi } from 'vitest';

type Answer = { ok: unknown } | { fail: string };
const answers = new Map<string, Answer>();
const invoked: [string, unknown][] = [];
vi.mock('../../../src/shared/host', () => ({
  invoke: (command: string, args?: unknown) => {
    invoked.push([command, args]);
    const a = answers.get(command) ?? { ok: null };
    return 'ok' in a ? Promise.resolve(a.ok) : Promise.reject(new Error(a.fail));
  },
  emit: () => {},
  listen: () => () => {},
}));
vi.stubGlobal('window', { devicePixelRatio: 1 });

const { ToolbarPopup } = await import('../../../src/overlay/toolbarPopup');

const BOUNDS = { left: 1920, top: 0, width: 1280, height: 1024 };
const POINTER = { x: 500, y: 400, screenX: 2420, screenY: 400 };

function popup(layoutReady: boolean) {
  const order: string[] = [];
  let settled!: () => void;
  const host = {
    overlayVisible: () => true,
    layoutReady: () => layoutReady,
    settleLayout: vi.fn(
      () =>
        new Promise<void>((resolve) => {
          order.push('settle');
          settled = () => {
            order.push('settled');
            resolve();
          };
        }),
    ),
    lastPointer: () => ({ client: { x: 100, y: 100 }, screen: { x: 2020, y: 100 } }),
    viewport: () => ({ width: 1280, height: 1024 }),
    clearDragging: () => {},
  };
  return { p: new ToolbarPopup(host), host, order, settle: () => settled() };
}

const commands = () => invoked.map(([c]) => c).filter((c) => c !== 'append_diagnostic_event');
const shown = () => invoked.filter(([c]) => c === 'set_toolbar_popup').at(-1)?.[1];

beforeEach(() => {
  invoked.length = 0;
  answers.clear();
  answers.set('get_overlay_pointer_position', { ok: POINTER });
  answers.set('get_overlay_monitor_logical_bounds', { ok: BOUNDS });
});

describe('opening the popup', () => {
  it('with the layout ready asks the host at once, without settling it again', async () => {
    const { p, host } = popup(true);
    const opened = p.open();
    expect(commands()).toEqual(['get_overlay_pointer_position', 'get_overlay_monitor_logical_bounds']);
    await opened;
    expect(host.settleLayout).not.toHaveBeenCalled();
    expect(shown()).toEqual({ visible: true, x: 2260, y: 283, height: 234 });
  });

  it('with the layout not ready settles it first', async () => {
    const { p, order, settle } = popup(false);
    const opened = p.open();
    await Promise.resolve();
    expect(order).toEqual(['settle']);
    expect(commands()).toEqual([]);
    settle();
    await opened;
    expect(commands()).toEqual(['get_overlay_pointer_position', 'get_overlay_monitor_logical_bounds', 'set_toolbar_popup']);
  });

  it.each([
    [
      'the pointer query fails: the last known pointer is used',
      'get_overlay_pointer_position',
      { visible: true, x: 1860, y: -17, height: 234 },
    ],
    [
      "the bounds query fails: placed in the overlay's coordinates",
      'get_overlay_monitor_logical_bounds',
      { visible: true, x: 340, y: 283, height: 234 },
    ],
  ])('%s', async (_, failing, placed) => {
    answers.set(failing, { fail: 'no answer' });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { p } = popup(true);
    await p.open();
    expect(shown()).toEqual(placed);
    error.mockRestore();
  });

  it('closed again before the answers came: nothing is shown', async () => {
    const { p } = popup(true);
    const opened = p.open();
    p.close();
    await opened;
    expect(invoked.filter(([c]) => c === 'set_toolbar_popup').map(([, a]) => a)).toEqual([{ visible: false, x: null, y: null }]);
  });
});

describe('applying the configured visibility', () => {
  it('at start, then only when the visibility changes: an open popup survives other saves', async () => {
    const { p } = popup(true);
    const visibleCalls = () => invoked.filter(([c]) => c === 'set_toolbar_visible').map(([, a]) => a);
    p.apply('space');
    expect(visibleCalls()).toEqual([{ visible: false }]);
    await p.open();
    // A width or cursor-style save broadcasts the same visibility.
    p.apply('space');
    p.apply('space');
    expect(p.shown).toBe(true);
    expect(visibleCalls()).toEqual([{ visible: false }]);
    p.apply('always');
    expect(p.shown).toBe(false);
    expect(visibleCalls()).toEqual([{ visible: false }, { visible: true }]);
    p.apply('always');
    expect(visibleCalls()).toHaveLength(2);
  });
});
