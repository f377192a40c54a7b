import { describe, expect, it } from 'vitest';
import { liveInkStyle, type LiveInkState } from '../../../src/overlay/liveInk';

const pen: LiveInkState = {
  drawingMode: true,
  penetration: false,
  tool: 'pen',
  color: '#FF3B30',
  widths: { stroke: 3, highlighter: 5, eraser: 3, text: 3 },
  textBoxOpen: false,
  dragMode: 'off',
  smoothing: 'standard',
  minDistSq: 6.4,
};

const look = (color: string, width: number, opacity = 1) => ({
  color,
  width,
  opacity,
  inputStreamline: 0.35,
  strokeStreamline: 0.1,
  minDistSq: 6.4,
  smoothing: 0.45,
});

describe('live ink style', () => {
  it.each<[string, Partial<LiveInkState>, ReturnType<typeof look> | null]>([
    ['pen in drawing mode', {}, look('#FF3B30', 3)],
    ['thinnest pen', { widths: { ...pen.widths, stroke: 1 } }, look('#FF3B30', 1)],
    ['highlighter: its own step, seven times wide, translucent', { tool: 'highlighter' }, look('#FF3B30', 35, 0.35)],
    ['thinnest highlighter', { tool: 'highlighter', widths: { ...pen.widths, highlighter: 1 } }, look('#FF3B30', 7, 0.35)],
    ['strong smoothing', { smoothing: 'strong' }, { ...look('#FF3B30', 3), inputStreamline: 0.5, strokeStreamline: 0.15, smoothing: 0.55 }],
    ['drag mode modifier (the host skips presses with modifiers)', { dragMode: 'modifier' }, look('#FF3B30', 3)],
    ['hidden: the next entry’s pen, whatever the tool now', { drawingMode: false, tool: 'rect' }, look('#FF3B30', 3)],
    ['hidden with a text box open (entering closes it)', { drawingMode: false, textBoxOpen: true }, look('#FF3B30', 3)],
    ['hidden with drag mode hover', { drawingMode: false, dragMode: 'hover' }, null],
    ['click-through (the window takes no press meanwhile)', { drawingMode: false, penetration: true }, look('#FF3B30', 3)],
    ['click-through with another tool', { drawingMode: false, penetration: true, tool: 'laser' }, null],
    ['highlighter with a text box open', { tool: 'highlighter', textBoxOpen: true }, null],
    ['a shape tool', { tool: 'rect' }, null],
    ['eraser', { tool: 'eraser' }, null],
    ['a press commits the open text box', { textBoxOpen: true }, null],
    ['drag mode hover (a press may drag an action)', { dragMode: 'hover' }, null],
  ])('%s', (_name, patch, expected) => {
    expect(liveInkStyle({ ...pen, ...patch })).toEqual(expected);
  });
});
