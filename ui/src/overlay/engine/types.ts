// Records shared by every part of the drawing engine.
import type { LineWidthsConfig } from '../../shared/config';

/** Tools the user can pick. */
export type ToolId =
  | 'select'
  | 'pen'
  | 'highlighter'
  | 'arrow'
  | 'rect'
  | 'ellipse'
  | 'line'
  | 'eraser'
  | 'laser'
  | 'text'
  | 'stamp';

/** Kinds of annotation an action can be. */
export type ActionTool = Exclude<ToolId, 'select'>;

export type PointerKind = 'mouse' | 'pen' | 'touch';

export interface Point {
  x: number;
  y: number;
  /** 0.05 … 1; on freehand samples and on the first point of other pointer-drawn actions. */
  pressure?: number;
  /** Monotonic milliseconds; laser samples only. */
  t?: number;
}

/** Padded bounds of a committed action. */
export interface Box {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

/** Normalised corners of a rectangle. */
export interface RectHit {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export interface EllipseHit {
  cx: number;
  cy: number;
  rx: number;
  ry: number;
}

/** Outline drawn around text, as the toolbar sends it. */
export interface TextOutline {
  enabled: boolean;
  colorMode: 'auto' | 'fixed';
  color: string;
  width: number;
}

/** One annotation of the scene, or the stroke being drawn. */
export interface Action {
  tool: ActionTool;
  color: string;
  lineWidth: number;
  opacity: number;
  points: Point[];
  pointerType?: PointerKind;
  bbox?: Box;
  rectHit?: RectHit;
  ellipseHit?: EllipseHit;
  attachedErasers?: Action[];
  text?: string;
  fontSize?: number;
  textWidth?: number;
  textOutline?: TextOutline;
}

/** One width step per width category. */
export type LineWidths = LineWidthsConfig;

export type WidthCategory = keyof LineWidths;

/** The window's client size in logical pixels and its device pixel ratio. */
export interface Viewport {
  w: number;
  h: number;
  dpr: number;
}
