import { beforeEach, describe, expect, it, vi } from 'vitest';

const emitted: [string, unknown][] = [];
const invoked: [string, unknown][] = [];
vi.mock('../../../src/shared/host', () => ({
  invoke: (command: string, args?: unknown) => {
    invoked.push([command, args]);
    return Promise.resolve(null);
  },
  emit: (event: string, payload: unknown) => void emitted.push([event, payload]),
  listen: () => () => {},
}));

const { ACTION_WAIT_MS, readToolbarAction, ToolbarLink } = await import('../../../src/overlay/toolbarLink');
const { placePanel } = await import('../../../src/overlay/toolbarPopup');
const { journal } = await import('../../../src/shared/journal');
import type { OverlayToolbarState } from '../../../src/shared/protocol';

const STATE: OverlayToolbarState = {
  currentTool: 'pen',
  currentColor: '#FF0000',
  lineWidth: 3,
  textOutline: { enabled: false, colorMode: 'auto', color: '#FFFFFF', width: 3 },
  whiteboardMode: false,
  penetrationMode: false,
  canUndo: false,
  canRedo: false,
  canClear: false,
};

beforeEach(() => {
  emitted.length = 0;
  invoked.length = 0;
});

describe('toolbar action payloads', () => {
  it.each<[unknown, unknown]>([
    [
      { type: 'selectTool', tool: 'arrow' },
      { type: 'selectTool', tool: 'arrow' },
    ],
    [{ type: 'selectTool', tool: 'brush' }, null],
    [{ type: 'selectTool', tool: 'toString' }, null],
    [
      { type: 'selectColor', color: '#12ab9f' },
      { type: 'selectColor', color: '#12ab9f' },
    ],
    [{ type: 'selectColor', color: 'red' }, null],
    [{ type: 'selectColor', color: '#FFF' }, null],
    [
      { type: 'updateLineWidth', width: 5 },
      { type: 'updateLineWidth', width: 5 },
    ],
    [{ type: 'updateLineWidth', width: 4 }, null],
    [{ type: 'updateLineWidth', width: '5' }, null],
    [
      { type: 'updateTextOutline', textOutline: { color: '#34C759' } },
      { type: 'updateTextOutline', textOutline: { enabled: false, colorMode: 'fixed', color: '#34C759', width: 3 } },
    ],
    [{ type: 'undo' }, { type: 'undo' }],
    [{ type: 'togglePenetration', extra: 1 }, { type: 'togglePenetration' }],
    [{ type: 'explode' }, null],
    ['undo', null],
    [null, null],
  ])('%j reads as %j', (raw, action) => {
    expect(readToolbarAction(raw)).toEqual(action);
  });
});

describe('state synchronisation', () => {
  function link(visible = true) {
    const state = { ...STATE };
    const actions = { undo: vi.fn(), leavePenetration: vi.fn(() => Promise.resolve(true)), chooseTool: vi.fn() };
    const host = {
      actions: actions as never,
      overlayVisible: () => visible,
      state: () => ({ ...state }),
      drawing: () => false,
      whiteboard: () => false,
      setLineWidth: vi.fn(),
      setTextOutline: vi.fn(),
      togglePin: vi.fn(),
    };
    return { l: new ToolbarLink(host), state, actions, setVisible: (v: boolean) => (visible = v) };
  }
  const syncs = () => emitted.filter(([e]) => e === 'overlay-state-sync').length;

  it('sends when the overlay becomes visible and when a field changes, not for an unchanged state; forced always', () => {
    const { l, state, setVisible } = link(false);
    l.sync();
    expect(syncs()).toBe(0);
    setVisible(true);
    l.sync();
    expect(syncs()).toBe(1);
    l.sync();
    expect(syncs()).toBe(1);
    state.canUndo = true;
    l.sync();
    expect(syncs()).toBe(2);
    state.textOutline = { ...state.textOutline, enabled: true };
    l.sync();
    expect(syncs()).toBe(3);
    l.sync(true);
    expect(syncs()).toBe(4);
    setVisible(false);
    l.sync(true);
    expect(syncs()).toBe(4);
  });

  it('every action is followed by a sync, an ignored one too, which is logged', async () => {
    const { l, actions } = link();
    l.onAction({ type: 'selectTool', tool: 'nope' });
    expect(syncs()).toBe(1);
    expect(journal.entries.at(-1)).toMatchObject({ message: 'toolbar action ignored', level: 'warn' });
    l.onAction({ type: 'undo' });
    await vi.waitFor(() => expect(syncs()).toBe(2));
    expect(actions.undo).toHaveBeenCalled();
    expect(journal.entries.some((e) => e.message === 'undo' && (e.detail as { reason: string }).reason === 'toolbar')).toBe(true);
  });

  it.each([
    ['still shown', true, ['left click-through', 'chose']],
    ['hidden meanwhile', false, ['left click-through']],
  ])('a tool chosen from the toolbar waits until click-through is left; the overlay %s', async (_name, shown, steps) => {
    const { l, actions } = link();
    const order: string[] = [];
    actions.leavePenetration.mockImplementation(async () => {
      order.push('left click-through');
      return shown;
    });
    actions.chooseTool.mockImplementation(() => void order.push('chose'));
    l.onAction({ type: 'selectTool', tool: 'eraser' });
    await vi.waitFor(() => expect(syncs()).toBe(1));
    expect(order).toEqual(steps);
  });

  it('a host call that never answers holds later actions only for the bounded wait, and they keep their order', async () => {
    vi.useFakeTimers();
    try {
      const { l, actions } = link();
      const order: string[] = [];
      // Leaving click-through never answers.
      actions.leavePenetration.mockImplementation(() => new Promise(() => order.push('left click-through asked')));
      actions.chooseTool.mockImplementation(() => void order.push('chose'));
      actions.undo.mockImplementation(() => void order.push('undo'));
      l.onAction({ type: 'selectTool', tool: 'eraser' });
      l.onAction({ type: 'undo' });
      l.onAction({ type: 'selectTool', tool: 'pen' });
      await vi.advanceTimersByTimeAsync(ACTION_WAIT_MS - 1);
      expect(order).toEqual(['left click-through asked']);
      await vi.advanceTimersByTimeAsync(1);
      expect(order).toEqual(['left click-through asked', 'undo', 'left click-through asked']);
      await vi.advanceTimersByTimeAsync(ACTION_WAIT_MS);
      expect(actions.chooseTool).not.toHaveBeenCalled();
      l.onAction({ type: 'undo' });
      await vi.advanceTimersByTimeAsync(ACTION_WAIT_MS);
      expect(order.at(-1)).toBe('undo');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('popup placement', () => {
  it.each([
    [
      'centred on the pointer, on a monitor at the origin',
      500,
      400,
      234,
      { left: 0, top: 0, width: 1920, height: 1080 },
      { left: 340, top: 283 },
    ],
    ['on a second monitor to the right', 500, 400, 234, { left: 1920, top: 0, width: 1280, height: 1024 }, { left: 2260, top: 283 }],
    [
      'near the corner it is left for the host to keep on the monitor',
      20,
      30,
      234,
      { left: 1920, top: 0, width: 1280, height: 1024 },
      { left: 1780, top: -87 },
    ],
    ['on a monitor above the primary', 1270, 1020, 300, { left: 1920, top: -200, width: 1280, height: 1024 }, { left: 3030, top: 670 }],
    ["without bounds, in the overlay's coordinates", 1900, 1070, 234, null, { left: 1740, top: 953 }],
  ] as const)('%s', (_, x, y, h, bounds, place) => {
    expect(placePanel(x, y, h, bounds)).toEqual(place);
  });
});
