// Width categories of the tools and the drawn width each derives from its step.
import { WIDTH_STEPS } from '../../shared/config';
import type { ToolId, WidthCategory } from './types';

/** Highlighter ink is this many times its step wide. */
const HIGHLIGHTER_WIDTH_FACTOR = 7;
/** The eraser is this many times its step wide. */
const ERASER_WIDTH_FACTOR = 8;

export function widthCategory(tool: ToolId): WidthCategory {
  if (tool === 'highlighter') return 'highlighter';
  if (tool === 'eraser') return 'eraser';
  if (tool === 'text' || tool === 'stamp') return 'text';
  return 'stroke';
}

/** Width in logical pixels given to a new action of the tool. */
export function toolLineWidth(tool: ToolId, step: number): number {
  if (tool === 'highlighter') return step * HIGHLIGHTER_WIDTH_FACTOR;
  if (tool === 'eraser') return step * ERASER_WIDTH_FACTOR;
  return step;
}

/**
 * The step after a wheel turn: one place up for a turn away from the user
 * (negative delta), one down otherwise, clamped to the ends. A step that is
 * not in the list starts from the first step not below it (or the first).
 */
export function wheelStep(current: number, deltaY: number): number {
  let i = WIDTH_STEPS.findIndex((s) => s >= current);
  if (i < 0) i = 0;
  const next = deltaY < 0 ? i + 1 : i - 1;
  return WIDTH_STEPS[Math.max(0, Math.min(WIDTH_STEPS.length - 1, next))];
}
