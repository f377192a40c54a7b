import { describe, expect, it } from 'vitest';
import { CopyArming, keyDown, keyUp, type KeyOps, type KeyState } from '../../../src/overlay/keys';
import { TOOLS } from '../../../src/shared/tools';

interface Press {
  key: string;
  ctrl?: boolean;
  meta?: boolean;
  shift?: boolean;
}

const BASE: KeyState = {
  drawingMode: true,
  popupShown: false,
  pinned: false,
  textBoxOpen: false,
  tool: 'pen',
  whiteboard: false,
  drawing: false,
};

/** Runs one key-down; says what was logged, which operations ran (in order) and whether the default was suppressed. */
function run(p: Press, state: Partial<KeyState> = {}, opts: { selection?: boolean; arming?: CopyArming; mac?: boolean } = {}) {
  const calls: string[] = [];
  const logs: [string, unknown][] = [];
  let prevented = false;
  const op =
    (name: string) =>
    (...args: unknown[]) => {
      calls.push(args.length ? `${name}(${args.join(',')})` : name);
    };
  const ops: KeyOps = {
    log: (m, d) => void logs.push([m, d]),
    cancelTextBox: op('cancelTextBox'),
    togglePopup: op('togglePopup'),
    cycleColor: op('cycleColor'),
    chooseTool: op('chooseTool'),
    resetStampCounter: () => {
      calls.push('resetStampCounter');
      return { kind: 'number', next: '1' };
    },
    enterWhiteboard: op('enterWhiteboard'),
    exitWhiteboard: op('exitWhiteboard'),
    togglePenetration: op('togglePenetration'),
    copy: op('copy'),
    hasSelection: () => !!opts.selection,
    removeSelected: op('removeSelected'),
    clearSelection: op('clearSelection'),
    undo: op('undo'),
    redo: op('redo'),
    exitDrawing: op('exitDrawing'),
  };
  const arming = opts.arming ?? Object.assign(new CopyArming(), { armed: true });
  const event = {
    key: p.key,
    ctrlKey: !!p.ctrl,
    metaKey: !!p.meta,
    shiftKey: !!p.shift,
    altKey: false,
    preventDefault: () => {
      prevented = true;
    },
  };
  keyDown(event, { ...BASE, ...state }, arming, ops, opts.mac ?? false);
  return { calls, logs, prevented };
}

type Row = [string, Press, Partial<KeyState>, { selection?: boolean }, string[], [string, unknown][], boolean];

describe('key map', () => {
  // prettier-ignore
  const rows: Row[] = [
    ['nothing outside drawing mode', { key: 'Escape' }, { drawingMode: false }, {}, [], [], false],
    ['Escape in an open text box cancels it', { key: 'Escape' }, { textBoxOpen: true }, {}, ['cancelTextBox'], [['text box cancelled', undefined]], false],
    ['other keys leave an open text box alone', { key: '1' }, { textBoxOpen: true }, {}, [], [], false],
    ['Space toggles the popup', { key: ' ' }, {}, {}, ['togglePopup'], [['toolbar popup toggled', undefined]], true],
    ['Space does nothing when pinned', { key: ' ' }, { pinned: true }, {}, [], [], false],
    ['Q: previous colour', { key: 'q' }, {}, {}, ['cycleColor(-1)'], [['color cycled', { direction: -1 }]], false],
    ['E in upper case: next colour', { key: 'E', shift: true }, {}, {}, ['cycleColor(1)'], [['color cycled', { direction: 1 }]], false],
    ['V selects select', { key: 'v' }, {}, {}, ['chooseTool(select)'], [['tool selected', { tool: 'select' }]], false],
    ['V is ignored while drawing', { key: 'v' }, { drawing: true }, {}, [], [], false],
    ['Ctrl+V is no tool key', { key: 'v', ctrl: true }, {}, {}, [], [], false],
    ['Ctrl+T still selects text', { key: 't', ctrl: true }, {}, {}, ['chooseTool(text)'], [['tool selected', { tool: 'text' }]], false],
    ['N selects the stamp', { key: 'n' }, {}, {}, ['chooseTool(stamp)'], [['tool selected', { tool: 'stamp' }]], false],
    ['N with the stamp cycles its kind', { key: 'n' }, { tool: 'stamp' }, {}, ['chooseTool(stamp)'], [['stamp kind cycled', undefined]], false],
    ['Shift+N resets the counter', { key: 'N', shift: true }, {}, {}, ['resetStampCounter'], [['stamp counter reset', { kind: 'number', next: '1' }]], true],
    ['Ctrl+N is no stamp key', { key: 'n', ctrl: true }, {}, {}, [], [], false],
    ['3 selects the arrow', { key: '3' }, {}, {}, ['chooseTool(arrow)'], [['tool selected', { tool: 'arrow', key: '3' }]], false],
    ['1 with the pen cycles its cursor (logged by the cycle)', { key: '1' }, { tool: 'pen' }, {}, ['chooseTool(pen)'], [], false],
    ['7 with the eraser cycles its mode', { key: '7' }, { tool: 'eraser' }, {}, ['chooseTool(eraser)'], [], false],
    ['8 with the laser cycles the crosshair', { key: '8' }, { tool: 'laser' }, {}, ['chooseTool(laser)'], [], false],
    ['2 with the highlighter selects it again', { key: '2' }, { tool: 'highlighter' }, {}, ['chooseTool(highlighter)'], [['tool selected', { tool: 'highlighter', key: '2' }]], false],
    ['digits are ignored during a stroke', { key: '4' }, { drawing: true }, {}, [], [], false],
    ['W during a stroke still enters the whiteboard', { key: 'w' }, { drawing: true }, {}, ['enterWhiteboard'], [['whiteboard enter requested', undefined]], false],
    ['W in the whiteboard leaves it', { key: 'W', shift: true }, { whiteboard: true }, {}, ['exitWhiteboard'], [['whiteboard exit requested', undefined]], false],
    ['X toggles click-through', { key: 'x' }, {}, {}, ['togglePenetration'], [['toggle penetration requested', undefined]], false],
    ['X in the whiteboard does nothing', { key: 'x' }, { whiteboard: true }, {}, [], [], false],
    ['Ctrl+C copies when armed', { key: 'c', ctrl: true }, {}, {}, ['copy'], [], true],
    ['Ctrl+C does not copy during a stroke', { key: 'c', ctrl: true }, { drawing: true }, {}, [], [], false],
    ['Ctrl+Shift+C does not copy', { key: 'C', ctrl: true, shift: true }, {}, {}, [], [], false],
    ['with the popup open Ctrl+Z does nothing', { key: 'z', ctrl: true }, { popupShown: true }, {}, [], [], false],
    ['with the toolbar pinned Ctrl+Z undoes', { key: 'z', ctrl: true }, { popupShown: true, pinned: true }, {}, ['undo'], [['undo', { shortcut: 'mod+z' }]], true],
    ['with the popup open Escape does nothing', { key: 'Escape' }, { popupShown: true }, {}, [], [], false],
    ['Delete removes a selection', { key: 'Delete' }, {}, { selection: true }, ['removeSelected'], [['selection deleted', { key: 'Delete' }]], true],
    ['Backspace without a selection does nothing', { key: 'Backspace' }, {}, {}, [], [], false],
    ['Ctrl+Shift+Z redoes', { key: 'Z', ctrl: true, shift: true }, {}, {}, ['redo'], [['redo', { shortcut: 'mod+shift+z' }]], true],
    ['Ctrl+Y redoes', { key: 'y', ctrl: true }, {}, {}, ['redo'], [['redo', { shortcut: 'mod+y' }]], true],
    ['Ctrl+Shift+Y does nothing', { key: 'Y', ctrl: true, shift: true }, {}, {}, [], [], false],
    ['Escape clears a selection first', { key: 'Escape' }, { whiteboard: true }, { selection: true }, ['clearSelection'], [['selection cleared', { shortcut: 'escape' }]], false],
    ['Escape then leaves the whiteboard', { key: 'Escape' }, { whiteboard: true }, {}, ['exitWhiteboard'], [['whiteboard exit requested', { shortcut: 'escape' }]], false],
    ['Escape then exits drawing', { key: 'Escape' }, {}, {}, ['exitDrawing'], [['exit drawing requested', { shortcut: 'escape' }]], false],
  ];

  it.each(rows)('%s', (_, press, state, opts, calls, logs, prevented) => {
    expect(run(press, state, opts)).toEqual({ calls, logs, prevented });
  });

  it('on macOS Command is the primary modifier and Ctrl is not', () => {
    expect(run({ key: 'z', meta: true }, {}, { mac: true }).calls).toEqual(['undo']);
    expect(run({ key: 'z', ctrl: true }, {}, { mac: true }).calls).toEqual([]);
  });
});

describe('tool keys from the shared tool table', () => {
  it.each(TOOLS.flatMap((t) => [t.key.toLowerCase(), t.key.toUpperCase()].map((key) => [key, t.id] as const)))(
    '%s picks %s',
    (key, tool) => {
      expect(run({ key }, { tool: tool === 'select' ? 'pen' : 'select' }).calls).toEqual([`chooseTool(${tool})`]);
    },
  );

  it('a key no tool has picks none', () => {
    const taken = new Set(TOOLS.map((t) => t.key.toLowerCase()));
    for (const key of ['9', '0', 'a', 'b', 'm', 'p', 'r']) if (!taken.has(key)) expect(run({ key }).calls).toEqual([]);
  });
});

describe('copy-shortcut arming', () => {
  const copies = (arming: CopyArming) => run({ key: 'c', ctrl: true }, {}, { arming }).calls.includes('copy');

  it('a Ctrl key-down arms; a press disarms, and Ctrl held through a drag does not copy until it is pressed again', () => {
    const arming = new CopyArming();
    expect(copies(arming)).toBe(false);
    run({ key: 'Control', ctrl: true }, {}, { arming });
    expect(copies(arming)).toBe(true);

    arming.pressed();
    // key repeat during the drag does not arm while the pointer is pressed
    run({ key: 'Control', ctrl: true }, {}, { arming });
    arming.gestureEnded();
    expect(copies(arming)).toBe(false);
    run({ key: 'Control', ctrl: true }, {}, { arming });
    expect(copies(arming)).toBe(true);
  });

  it('releasing Ctrl disarms; releasing Alt has its default suppressed', () => {
    const arming = Object.assign(new CopyArming(), { armed: true });
    let prevented = false;
    const up = (key: string) =>
      keyUp({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, preventDefault: () => void (prevented = true) }, arming);
    expect(up('Alt').modifierReleased).toBe(false);
    expect(prevented).toBe(true);
    expect(arming.armed).toBe(true);
    expect(up('Control').modifierReleased).toBe(true);
    expect(arming.armed).toBe(false);
  });
});
