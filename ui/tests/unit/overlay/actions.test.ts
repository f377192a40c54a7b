import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const invoked: [string, unknown][] = [];
let answers: Record<string, unknown> = {};
vi.mock('../../../src/shared/host', () => ({
  invoke: (command: string, args?: unknown) => {
    invoked.push([command, args]);
    const a = answers[command];
    if (a instanceof Promise) return a;
    return typeof a === 'function' ? Promise.reject(a()) : Promise.resolve(a ?? null);
  },
  emit: () => {},
  listen: () => () => {},
}));

const { OverlayActions, cycledColor } = await import('../../../src/overlay/actions');
const { PALETTE } = await import('../../../src/shared/tools');
const { StampCounters } = await import('../../../src/overlay/engine/stamps');
const { Toast } = await import('../../../src/overlay/toast');
const { journal } = await import('../../../src/shared/journal');
const { locale } = await import('../../../src/shared/i18n');
const { setup, stroke } = await import('./engine/setup');

function view(options: { preserveDrawings?: boolean; whiteboardPreserveDrawings?: boolean; penetration?: boolean } = {}) {
  const { engine } = setup();
  const pointerCalls: string[] = [];
  let gesture = false;
  const mode = { current: options.penetration ? 'penetration' : 'drawing' };
  const v = {
    engine,
    gestureInProgress: () => gesture,
    finishGesture: (how: string) => {
      pointerCalls.push(`finish(${how}) with ${engine.actions.length} actions`);
      gesture = false;
    },
    commitTextBox: vi.fn(),
    closeTextBox: vi.fn(),
    toast: new Toast(),
    stamps: new StampCounters(),
    cursorStyles: { pen: 'pen', crosshair: 'crosshair' },
    preserveDrawings: () => options.preserveDrawings ?? false,
    whiteboardPreserveDrawings: () => options.whiteboardPreserveDrawings ?? true,
    board: false,
    whiteboard: () => v.board,
    setWhiteboard: (on: boolean) => {
      v.board = on;
    },
    setCopying: vi.fn(),
    penetration: () => mode.current === 'penetration',
    overlayVisible: () => mode.current !== 'hidden',
    refreshCursor: vi.fn(),
    syncState: vi.fn(),
  };
  const actions = new OverlayActions(v as never);
  return { v, actions, engine, pointerCalls, mode, startGesture: () => (gesture = true) };
}

const logged = (message: string) => journal.entries.filter((e) => e.message === message);

beforeEach(() => {
  invoked.length = 0;
  answers = {};
  locale.value = 'en';
});

afterEach(() => {
  vi.useRealTimers();
});

describe('colour cycling', () => {
  it.each([
    ['#FF3B30', 1, '#FF6B35'],
    ['#FF3B30', -1, '#000000'],
    ['#000000', 1, '#FF3B30'],
    // a custom colour, the initial red and a palette colour in lower case are not in the palette
    ['#12ab9f', 1, '#FF3B30'],
    ['#FF0000', -1, '#FF3B30'],
    ['#ff3b30', 1, '#FF3B30'],
  ] as const)('%s stepped %i gives %s', (from, dir, to) => {
    expect(cycledColor(from, dir)).toBe(to);
  });

  it('the toast names the new colour', () => {
    const { actions, engine, v } = view();
    engine.currentColor = '#5856D6';
    actions.cycleColor(1);
    expect(engine.currentColor).toBe(PALETTE[6]);
    expect(v.toast.current.value?.text).toBe('White');
  });
});

describe('choosing a tool', () => {
  it.each([
    ['pen', 'highlighter', 'Pen · Pen icon', 'pen'],
    ['eraser', 'pen', 'Eraser · Stroke', 'eraser'],
    ['arrow', 'pen', 'Arrow · Crosshair', 'arrow'],
    ['stamp', 'pen', 'Number stamps', 'stamp'],
    // the first choice of the text tool says how to place text
    ['text', 'pen', 'Text · Double-click to place text', 'text'],
    ['select', 'select', 'Select', 'select'],
  ] as const)('%s from %s selects it with the tip %j', (tool, from, tip, selected) => {
    const { actions, engine, v } = view();
    engine.currentTool = from;
    actions.chooseTool(tool, 'keyboard');
    expect(engine.currentTool).toBe(selected);
    expect(v.toast.current.value?.text).toBe(tip);
  });

  it('again: the pen and the crosshair cursor styles, the eraser mode and the stamp kind cycle, each saved where it persists', async () => {
    answers.save_general_field = { ok: true };
    const { actions, engine, v } = view();
    engine.currentTool = 'pen';
    actions.chooseTool('pen', 'keyboard');
    expect(v.cursorStyles.pen).toBe('dot');
    expect(v.toast.current.value?.text).toBe('Pen · Dot');
    engine.currentTool = 'laser';
    actions.chooseTool('laser', 'toolbar');
    expect(v.cursorStyles.crosshair).toBe('dot');
    expect(v.toast.current.value?.text).toBe('Laser · Dot');
    engine.currentTool = 'eraser';
    actions.chooseTool('eraser', 'keyboard');
    expect(engine.eraserMode).toBe('object');
    expect(v.toast.current.value?.text).toBe('Eraser · Object');
    engine.currentTool = 'stamp';
    actions.chooseTool('stamp', 'toolbar');
    expect(v.stamps.kind).toBe('letter');
    await vi.waitFor(() => expect(invoked.filter(([c]) => c === 'save_general_field')).toHaveLength(3));
    // Each save names its one field: nothing read earlier goes back to the host.
    expect(invoked.filter(([c]) => c !== 'append_diagnostic_event')).toEqual([
      ['save_general_field', { key: 'penCursorStyle', value: 'dot' }],
      ['save_general_field', { key: 'crosshairCursorStyle', value: 'dot' }],
      ['save_general_field', { key: 'eraserMode', value: 'object' }],
    ]);
    expect(logged('pen cursor style cycled').at(-1)?.detail).toEqual({ style: 'dot', reason: 'keyboard' });
    expect(logged('eraser mode cycled').at(-1)?.detail).toEqual({ mode: 'object', reason: 'keyboard' });
  });

  it.each([
    ['en', 'Text · Double-click to place text'],
    ['zh-CN', '文字 · 双击放置文字'],
  ] as const)('%s: only the first choice of the text tool shows the hint, for longer than a tool toast', (code, hint) => {
    vi.useFakeTimers();
    locale.value = code;
    const { actions, engine, v } = view();
    actions.chooseTool('text', 'keyboard');
    expect(v.toast.current.value).toEqual({ text: hint, mark: null });
    vi.advanceTimersByTime(2000);
    expect(v.toast.current.value?.text).toBe(hint);
    engine.currentTool = 'pen';
    actions.chooseTool('text', 'toolbar');
    expect(v.toast.current.value).toEqual({ text: code === 'en' ? 'Text' : '文字', mark: { kind: 'tool', tool: 'text' } });
  });

  it.each([
    ['a failed call', () => 'disk full', 'disk full'],
    ['a refused field', { ok: false, code: 'not-writable', key: 'penCursorStyle' }, 'field penCursorStyle refused: not-writable'],
  ])('%s keeps the new style and logs the failure', async (_what, answer, text) => {
    answers.save_general_field = answer;
    const { actions, engine, v } = view();
    engine.currentTool = 'pen';
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    actions.chooseTool('pen', 'keyboard');
    await vi.waitFor(() => expect(error).toHaveBeenCalledOnce());
    expect(error.mock.calls[0][0]).toBe('Failed to save pen cursor style:');
    expect(v.cursorStyles.pen).toBe('dot');
    expect(logged('pen cursor style save failed').at(-1)).toMatchObject({ level: 'error', detail: { style: 'dot', error: text } });
    error.mockRestore();
  });
});

describe('history operations during a gesture', () => {
  it.each(['undo', 'redo', 'clearAll'] as const)('%s ends the gesture first, then changes the history', (op) => {
    const { actions, engine, pointerCalls, startGesture } = view();
    stroke(engine, 'pen', [
      [10, 10],
      [200, 200],
    ]);
    if (op === 'redo') engine.undo();
    startGesture();
    actions[op]();
    expect(pointerCalls).toEqual([`finish(end) with ${op === 'redo' ? 0 : 1} actions`]);
    expect(engine.actions.length).toBe(op === 'redo' ? 1 : 0);
  });
});

describe('whiteboard keep-or-wipe', () => {
  // [entry from default, preserveDrawings, whiteboardPreserveDrawings, drawings kept on entry, kept on exit]
  it.each([
    [false, false, false, false, false],
    [false, false, true, true, true],
    [false, true, false, false, false],
    [true, false, false, false, false],
    [true, true, false, true, false],
    [true, false, true, true, true],
  ])(
    'entry from default %s, preserve %s, whiteboard preserve %s: kept on entry %s, on exit %s',
    async (fromDefault, preserve, wbPreserve, keptIn, keptOut) => {
      const { actions, engine, v } = view({ preserveDrawings: preserve, whiteboardPreserveDrawings: wbPreserve });
      stroke(engine, 'pen', [
        [10, 10],
        [200, 200],
      ]);
      await actions.enterWhiteboardMode(fromDefault);
      expect(v.board).toBe(true);
      expect(engine.actions.length).toBe(keptIn ? 1 : 0);
      expect(invoked).toContainEqual(['set_whiteboard_mode', { active: true }]);
      expect(v.toast.current.value?.text).toBe('Whiteboard is ready');
      stroke(engine, 'pen', [
        [10, 300],
        [200, 400],
      ]);
      const before = engine.actions.length;
      actions.exitWhiteboardMode();
      expect(engine.actions.length).toBe(keptOut ? before : 0);
      expect(invoked).toContainEqual(['set_whiteboard_mode', { active: false }]);
      expect(v.toast.current.value?.text).toBe('Exited whiteboard mode');
    },
  );

  it('an entry whose click-through exit is answered after the overlay was hidden does nothing: no board, the kept drawings stay', async () => {
    let answer!: () => void;
    answers.exit_penetration_mode = new Promise((resolve) => (answer = () => resolve(null)));
    const { actions, engine, v, mode } = view({ penetration: true, preserveDrawings: true, whiteboardPreserveDrawings: false });
    stroke(engine, 'pen', [
      [10, 10],
      [200, 200],
    ]);
    const resets = logged('canvas hard reset').length;
    const entering = actions.enterWhiteboardMode();
    mode.current = 'hidden';
    answer();
    await entering;
    expect(v.board).toBe(false);
    expect(engine.actions).toHaveLength(1);
    expect(invoked.map(([c]) => c)).toEqual(['exit_penetration_mode']);
    expect(logged('canvas hard reset')).toHaveLength(resets);
  });

  it('entering from click-through leaves it first; click-through is refused on the board', async () => {
    const { actions, v } = view({ penetration: true });
    await actions.enterWhiteboardMode();
    expect(invoked.map(([c]) => c).slice(0, 2)).toEqual(['exit_penetration_mode', 'set_whiteboard_mode']);
    actions.togglePenetrationMode();
    expect(v.board).toBe(true);
    expect(invoked.map(([c]) => c)).not.toContain('toggle_penetration_mode');
  });
});

describe('copying', () => {
  it('a second screen copy while one runs is a logged no-op; the decorations come back after it', async () => {
    vi.stubGlobal('requestAnimationFrame', (cb: () => void) => setTimeout(cb, 0));
    const { actions, v } = view();
    const first = actions.copyScreen('keyboard');
    await actions.copyScreen('keyboard');
    expect(v.setCopying).toHaveBeenCalledWith(true);
    await first;
    expect(invoked.filter(([c]) => c === 'copy_screen')).toHaveLength(1);
    expect(logged('copyScreen skipped').at(-1)).toMatchObject({
      category: 'copy',
      level: 'warn',
      detail: { reason: 'keyboard', cause: 'already-copying' },
    });
    expect(v.setCopying).toHaveBeenLastCalledWith(false);
    await actions.copyScreen('keyboard');
    expect(invoked.filter(([c]) => c === 'copy_screen')).toHaveLength(2);
    expect(v.toast.current.value?.text).toBe('Copied to clipboard');
    vi.unstubAllGlobals();
  });

  it('a failed whiteboard copy logs it and says so', async () => {
    answers.copy_whiteboard = () => 'clipboard busy';
    const { actions, engine, v } = view();
    stroke(engine, 'pen', [
      [10, 10],
      [200, 200],
    ]);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await actions.copyWhiteboard('toolbar');
    error.mockRestore();
    const [, args] = invoked.find(([c]) => c === 'copy_whiteboard')!;
    expect((args as { dataUrl: string }).dataUrl).toMatch(/^data:image\/png/);
    expect(logged('copyWhiteboard failed').at(-1)).toMatchObject({
      level: 'error',
      detail: { reason: 'toolbar', error: 'clipboard busy' },
    });
    expect(v.toast.current.value?.text).toBe('Copy failed');
  });
});
