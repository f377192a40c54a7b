// Reading rules for the `general` configuration record in the views. They
// tolerate records from older hosts: every missing or unknown value reads as
// its default.

export type DragMode = 'off' | 'hover' | 'modifier';
export type StrokeSmoothing = 'off' | 'standard' | 'strong';
export type EraserMode = 'stroke' | 'object';
export type PenCursorStyle = 'pen' | 'dot';
export type CrosshairCursorStyle = 'crosshair' | 'dot';

export interface LineWidthsConfig {
  stroke: number;
  highlighter: number;
  eraser: number;
  text: number;
}

/** The allowed width steps, smallest first. */
export const WIDTH_STEPS = [1, 2, 3, 5, 8] as const;
/** Step used for any stored width that is not one of the steps. */
export const DEFAULT_WIDTH_STEP = 3;

type General = Record<string, unknown>;

/** The `general` record of a configuration, or an empty one. */
export function generalOf(config: unknown): General {
  const g = (config as { general?: unknown } | null | undefined)?.general;
  return typeof g === 'object' && g !== null ? (g as General) : {};
}

/** `dragMode` when present, else derived from the legacy flags. */
export function readDragMode(g: General): DragMode {
  if (g.dragMode === 'off' || g.dragMode === 'hover' || g.dragMode === 'modifier') return g.dragMode;
  if (g.enableDragging === true) return g.dragRequiresModifier === true ? 'modifier' : 'hover';
  return 'off';
}

export function readStrokeSmoothing(g: General): StrokeSmoothing {
  const v = g.strokeSmoothing;
  return v === 'off' || v === 'standard' || v === 'strong' ? v : 'standard';
}

export function readEraserMode(g: General): EraserMode {
  return g.eraserMode === 'object' ? 'object' : 'stroke';
}

export function readPenCursorStyle(g: General): PenCursorStyle {
  return g.penCursorStyle === 'dot' ? 'dot' : 'pen';
}

export function readCrosshairCursorStyle(g: General): CrosshairCursorStyle {
  return g.crosshairCursorStyle === 'dot' ? 'dot' : 'crosshair';
}

export function readPreserveDrawings(g: General): boolean {
  return g.preserveDrawings === true;
}

/** A width step: kept when it is one of the steps, else 3. */
export function readWidthStep(value: unknown): number {
  return typeof value === 'number' && (WIDTH_STEPS as readonly number[]).includes(value) ? value : DEFAULT_WIDTH_STEP;
}

/** Each of the four widths read as a step; a missing record gives all four 3. */
export function readLineWidths(value: unknown): LineWidthsConfig {
  const rec = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
  return {
    stroke: readWidthStep(rec.stroke),
    highlighter: readWidthStep(rec.highlighter),
    eraser: readWidthStep(rec.eraser),
    text: readWidthStep(rec.text),
  };
}
