// Records shared by every part of the drawing engine.
import type { LineWidthsConfig } from '../../shared/config';
import type { TextOutline } from '../../shared/textOutline';
import type { ToolId } from '../../shared/tools';

export type { TextOutline, ToolId };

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

/** Fields every action has. */
interface ActionBase {
  color: string;
  lineWidth: number;
  opacity: number;
  points: Point[];
  pointerType?: PointerKind;
  bbox?: Box;
  /** Stroke-mode eraser strokes that cut this action. */
  attachedErasers?: EraserAction[];
}

/** Pen and highlighter ink: pressure samples under a filled freehand outline. */
export interface InkAction extends ActionBase {
  tool: 'pen' | 'highlighter';
}

/** A line or an arrow from its first point to its second. */
export interface LineAction extends ActionBase {
  tool: 'line' | 'arrow';
}

export interface RectAction extends ActionBase {
  tool: 'rect';
  rectHit?: RectHit;
}

export interface EllipseAction extends ActionBase {
  tool: 'ellipse';
  ellipseHit?: EllipseHit;
}

/** A laser stroke: timed samples, fading; never in the scene. */
export interface LaserAction extends ActionBase {
  tool: 'laser';
}

/** An eraser stroke: never in the scene; in stroke mode attached to what it cuts. */
export interface EraserAction extends ActionBase {
  tool: 'eraser';
}

export interface TextAction extends ActionBase {
  tool: 'text';
  /** Lines separated by line feeds. */
  text: string;
  /** 24 when absent. */
  fontSize?: number;
  /** Widest line, measured at creation. */
  textWidth?: number;
  /** Only when the outline is enabled. */
  textOutline?: TextOutline;
}

export interface StampAction extends ActionBase {
  tool: 'stamp';
  /** The label. */
  text: string;
  /** 24 when absent. */
  fontSize?: number;
}

export type ShapeAction = LineAction | RectAction | EllipseAction;

/** One annotation of the scene, or the stroke being drawn. */
export type Action = InkAction | ShapeAction | LaserAction | EraserAction | TextAction | StampAction;

/** Actions drawn by a pointer stroke. */
export type StrokeAction = InkAction | ShapeAction | LaserAction | EraserAction;

/** How a tool's press draws: freehand ink, a two-point shape, the laser or the eraser. */
export type StrokeKind = 'ink' | 'shape' | 'laser' | 'eraser';

/** One width step per width category. */
export type LineWidths = LineWidthsConfig;

export type WidthCategory = keyof LineWidths;

/** The window's client size in logical pixels and its device pixel ratio. */
export interface Viewport {
  w: number;
  h: number;
  dpr: number;
}
