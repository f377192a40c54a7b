import { describe, expect, it } from 'vitest';
import type { DragMode } from '../../../../src/shared/config';
import type { ToolId } from '../../../../src/overlay/engine/types';
import { pressStart, type PressStart } from '../../../../src/overlay/gestures/idle';

const NONE = { primary: false, shift: false, alt: false };
const CTRL = { ...NONE, primary: true };
const SHIFT = { ...NONE, shift: true };
const ALT = { ...NONE, alt: true };
const CTRL_SHIFT = { ...NONE, primary: true, shift: true };
const CTRL_ALT = { ...NONE, primary: true, alt: true };
const SHIFT_ALT = { ...NONE, shift: true, alt: true };

const stroke = (tool: ToolId, temporary = false): PressStart => ({ kind: 'stroke', tool, temporary });
const NO_HOVER = { mode: 'off' as DragMode, hovered: false };

describe('what a press begins with no gesture under way', () => {
  it.each<[string, ToolId, number, typeof NONE, PressStart]>([
    ['pen draws', 'pen', 0, NONE, stroke('pen')],
    ['highlighter draws', 'highlighter', 0, NONE, stroke('highlighter')],
    ['laser draws', 'laser', 0, NONE, stroke('laser')],
    ['eraser erases', 'eraser', 0, NONE, stroke('eraser')],
    ['a shape tool draws its shape', 'ellipse', 0, NONE, stroke('ellipse')],
    ['Ctrl+Shift picks the arrow for the stroke', 'pen', 0, CTRL_SHIFT, stroke('arrow', true)],
    ['Ctrl picks the rectangle', 'highlighter', 0, CTRL, stroke('rect', true)],
    ['Ctrl wins over Alt', 'pen', 0, CTRL_ALT, stroke('rect', true)],
    ['Shift picks the ellipse', 'laser', 0, SHIFT, stroke('ellipse', true)],
    ['Shift wins over Alt', 'pen', 0, SHIFT_ALT, stroke('ellipse', true)],
    ['Alt picks the line', 'eraser', 0, ALT, stroke('line', true)],
    ['a shape tool with Alt draws a line', 'rect', 0, ALT, stroke('line', true)],
    ['select selects', 'select', 0, NONE, { kind: 'select' }],
    ['select with Shift still selects', 'select', 0, SHIFT, { kind: 'select' }],
    ['stamp places a stamp', 'stamp', 0, NONE, { kind: 'stamp' }],
    ['stamp ignores the shape modifiers', 'stamp', 0, CTRL, { kind: 'stamp' }],
    ['text does nothing on a single press', 'text', 0, NONE, { kind: 'none' }],
    ['text ignores the shape modifiers', 'text', 0, ALT, { kind: 'none' }],
    ['the right button erases from the pen', 'pen', 2, NONE, { kind: 'rightErase' }],
    ['the right button erases from select', 'select', 2, CTRL, { kind: 'rightErase' }],
    ['the right button erases from text', 'text', 2, NONE, { kind: 'rightErase' }],
    ['the middle button does nothing', 'pen', 1, NONE, { kind: 'none' }],
    ['a side button does nothing', 'select', 3, NONE, { kind: 'none' }],
  ])('%s', (_name, tool, button, mods, expected) => {
    expect(pressStart(tool, button, mods, NO_HOVER)).toEqual(expected);
  });

  it.each<[string, ToolId, typeof NONE, DragMode, boolean, PressStart['kind']]>([
    ['drag mode hover over an action drags with the pen', 'pen', NONE, 'hover', true, 'drag'],
    ['drag mode hover drags with the text tool', 'text', NONE, 'hover', true, 'drag'],
    ['drag mode hover drags with the stamp tool', 'stamp', NONE, 'hover', true, 'drag'],
    ['drag mode hover drags before a temporary shape', 'pen', CTRL_SHIFT, 'hover', true, 'drag'],
    ['the eraser never drags', 'eraser', NONE, 'hover', true, 'stroke'],
    ['select never hover-drags: it selects', 'select', NONE, 'hover', true, 'select'],
    ['drag mode hover with nothing hovered draws', 'pen', NONE, 'hover', false, 'stroke'],
    ['drag mode modifier drags with Ctrl held', 'highlighter', CTRL, 'modifier', true, 'drag'],
    ['drag mode modifier without Ctrl draws', 'highlighter', SHIFT, 'modifier', true, 'stroke'],
    ['drag mode off never drags', 'pen', CTRL, 'off', true, 'stroke'],
  ])('%s', (_name, tool, mods, mode, hovered, kind) => {
    expect(pressStart(tool, 0, mods, { mode, hovered }).kind).toBe(kind);
  });
});
