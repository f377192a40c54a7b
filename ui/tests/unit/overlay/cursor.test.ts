import { describe, expect, it } from 'vitest';
import {
  moveCursorApplies,
  spriteFor,
  spriteShown,
  systemCursor,
  type MoveCursorState,
  type SpriteVisibility,
} from '../../../src/overlay/cursor';

const idle: MoveCursorState = {
  tool: 'pen',
  dragging: false,
  marquee: false,
  drawing: false,
  hovered: false,
  hoversSelected: false,
  dragMode: 'off',
  modifierHeld: false,
};

describe('move cursor', () => {
  it.each<[string, Partial<MoveCursorState>, boolean]>([
    ['nothing hovered', {}, false],
    ['select, hovering an action', { tool: 'select', hovered: true }, true],
    ['select, hovering an action during a marquee', { tool: 'select', hovered: true, marquee: true }, false],
    ['select, hovering a selected action', { tool: 'select', hoversSelected: true }, true],
    ['select, dragging', { tool: 'select', dragging: true }, true],
    ['pen, drag mode off, hovering', { hovered: true }, false],
    ['pen, drag mode hover, hovering', { hovered: true, dragMode: 'hover' }, false],
    ['pen, drag mode hover, dragging', { dragging: true, dragMode: 'hover' }, true],
    ['pen, drag mode modifier, hovering with the modifier', { hovered: true, dragMode: 'modifier', modifierHeld: true }, true],
    ['pen, drag mode modifier, hovering while drawing', { hovered: true, drawing: true, dragMode: 'modifier', modifierHeld: true }, false],
  ])('%s → %s', (_n, patch, expected) => {
    expect(moveCursorApplies({ ...idle, ...patch })).toBe(expected);
  });
});

describe('system cursor and sprite', () => {
  const visible: SpriteVisibility = {
    drawingMode: true,
    cursorReady: true,
    penetration: false,
    textBoxOpen: false,
    copying: false,
    overToolbarPanel: false,
    toolbarDragging: false,
    moveCursor: false,
    tool: 'pen',
  };

  it.each<[string, Partial<SpriteVisibility>]>([
    ['drawing mode off', { drawingMode: false }],
    ['cursor not ready', { cursorReady: false }],
    ['click-through', { penetration: true }],
    ['text box open', { textBoxOpen: true }],
    ['copying', { copying: true }],
    ['over the toolbar panel', { overToolbarPanel: true }],
    ['toolbar dragged', { toolbarDragging: true }],
    ['move cursor', { moveCursor: true }],
    ['text tool', { tool: 'text' }],
    ['stamp tool', { tool: 'stamp' }],
    ['select tool', { tool: 'select' }],
  ])('no sprite when %s', (_n, patch) => {
    expect(spriteShown({ ...visible, ...patch })).toBe(false);
  });

  it('the sprite shows otherwise', () => {
    expect(spriteShown(visible)).toBe(true);
  });

  it.each([
    [{ penetration: true, moveCursor: true, tool: 'text', spriteShown: true }, 'default'],
    [{ penetration: false, moveCursor: true, tool: 'text', spriteShown: false }, 'move'],
    [{ penetration: false, moveCursor: false, tool: 'text', spriteShown: false }, 'text'],
    [{ penetration: false, moveCursor: false, tool: 'stamp', spriteShown: false }, 'crosshair'],
    [{ penetration: false, moveCursor: false, tool: 'select', spriteShown: false }, 'default'],
    [{ penetration: false, moveCursor: false, tool: 'pen', spriteShown: true }, 'none'],
    [{ penetration: false, moveCursor: false, tool: 'pen', spriteShown: false }, 'default'],
  ] as const)('%j → %s', (state, cursor) => {
    expect(systemCursor(state)).toBe(cursor);
  });

  it.each([
    ['pen', 'pen', 'pen', 32, 12, 26],
    ['pen', 'dot', 'dot', 16, 8, 8],
    ['highlighter', 'pen', 'marker', 32, 5, 27],
    ['laser', 'pen', 'crosshair', 28, 14, 14],
    ['eraser', 'pen', 'eraser', 24, 12, 12],
  ] as const)('%s with pen style %s → %s sprite %i px, hotspot (%i, %i)', (tool, pen, kind, size, hx, hy) => {
    expect(spriteFor(tool, { pen, crosshair: 'crosshair' }, '#FF3B30', 24)).toEqual({ kind, size, hotX: hx, hotY: hy, color: '#FF3B30' });
  });

  it.each(['arrow', 'rect', 'ellipse', 'line', 'laser'] as const)(
    '%s is in the crosshair group: its sprite follows the crosshair style',
    (tool) => {
      expect(spriteFor(tool, { pen: 'dot', crosshair: 'dot' }, '#FF3B30', 24)).toMatchObject({ kind: 'dot', size: 16 });
      expect(spriteFor(tool, { pen: 'dot', crosshair: 'crosshair' }, '#FF3B30', 24)).toMatchObject({ kind: 'crosshair', size: 28 });
    },
  );

  it.each(['select', 'text', 'stamp'] as const)('%s has no sprite', (tool) => {
    expect(spriteFor(tool, { pen: 'pen', crosshair: 'crosshair' }, '#FF3B30', 24)).toBeNull();
  });

  it('the eraser sprite is at most 80 px across', () => {
    expect(spriteFor('eraser', { pen: 'pen', crosshair: 'crosshair' }, '#000000', 64)?.size).toBe(64);
    expect(spriteFor('eraser', { pen: 'pen', crosshair: 'crosshair' }, '#000000', 120)?.size).toBe(80);
  });
});
