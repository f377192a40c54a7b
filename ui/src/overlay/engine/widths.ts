// Width steps, their categories and the drawn width each tool derives from them.
import type { LineWidths, ToolId, WidthCategory } from './types';

/** The width steps a user can choose, smallest first. */
export const WIDTH_STEPS = [1, 2, 3, 5, 8] as const;
/** Step used when a stored value is not one of the steps. */
export const DEFAULT_WIDTH_STEP = 3;
/** Highlighter ink is this many times its step wide. */
const HIGHLIGHTER_WIDTH_FACTOR = 7;
/** The eraser is this many times its step wide. */
const ERASER_WIDTH_FACTOR = 8;

/** A stored width step: kept when it is one of the steps, otherwise the default. */
export function readWidthStep(value: unknown): number {
  return typeof value === 'number' && (WIDTH_STEPS as readonly number[]).includes(value) ? value : DEFAULT_WIDTH_STEP;
}

/** All four steps read one by one; anything that is not a record gives all defaults. */
export function readLineWidths(value: unknown): LineWidths {
  const rec = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
  return {
    stroke: readWidthStep(rec.stroke),
    highlighter: readWidthStep(rec.highlighter),
    eraser: readWidthStep(rec.eraser),
    text: readWidthStep(rec.text),
  };
}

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
 * not in the list starts from the first step not below it.
 */
export function wheelStep(current: number, deltaY: number): number {
  let i = WIDTH_STEPS.findIndex((s) => s >= current);
  if (i < 0) i = 0;
  const next = deltaY < 0 ? i + 1 : i - 1;
  return WIDTH_STEPS[Math.max(0, Math.min(WIDTH_STEPS.length - 1, next))];
}
