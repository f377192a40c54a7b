// What each tool is: one row of traits per tool, read by the engine (which
// stroke a press draws, its width and opacity) and by the view (what a press
// does, which cursor shows). A new tool is a new row here.
import { WIDTH_STEPS } from '../../shared/tools';
import type { Action, ActionTool, InkAction, StrokeKind, ToolId, WidthCategory } from './types';

/** What a primary press with the tool does (after a hover drag, which takes precedence where the tool allows it). */
export type PressKind = 'select' | 'stroke' | 'stamp' | 'none';

/** The drawn cursor of a tool; `pen` and `crosshair` follow their configured cursor styles. */
export type SpriteGroup = 'pen' | 'marker' | 'eraser' | 'crosshair';

export interface ToolTraits {
  press: PressKind;
  /** The stroke a press draws (tools whose press draws one). */
  stroke: StrokeKind | null;
  /** The width step the tool uses, and the drawn width as a multiple of it. */
  width: WidthCategory;
  widthFactor: number;
  /** Opacity of the tool's actions. */
  opacity: number;
  /** The drawn cursor, or none where the system cursor shows. */
  sprite: SpriteGroup | null;
  /** The system cursor while no drawn cursor shows. */
  cursor: 'default' | 'text' | 'crosshair';
  /** A press on an action may drag it instead (drag mode `hover` or `modifier`). */
  hoverDrags: boolean;
  /** The host traces the tool's mouse strokes live in its own layer (live ink) while this view records them. */
  hostTraced: boolean;
}

/** Highlighter ink is this many times its step wide, and translucent. */
const HIGHLIGHTER_WIDTH_FACTOR = 7;
const HIGHLIGHTER_OPACITY = 0.35;
/** The eraser is this many times its step wide. */
const ERASER_WIDTH_FACTOR = 8;

/** Line, arrow, rectangle and ellipse. */
const SHAPE: ToolTraits = {
  press: 'stroke',
  stroke: 'shape',
  width: 'stroke',
  widthFactor: 1,
  opacity: 1,
  sprite: 'crosshair',
  cursor: 'default',
  hoverDrags: true,
  hostTraced: false,
};

const TOOL_TRAITS: Readonly<Record<ToolId, Readonly<ToolTraits>>> = {
  select: {
    press: 'select',
    stroke: null,
    width: 'stroke',
    widthFactor: 1,
    opacity: 1,
    sprite: null,
    cursor: 'default',
    hoverDrags: false,
    hostTraced: false,
  },
  pen: {
    press: 'stroke',
    stroke: 'ink',
    width: 'stroke',
    widthFactor: 1,
    opacity: 1,
    sprite: 'pen',
    cursor: 'default',
    hoverDrags: true,
    hostTraced: true,
  },
  highlighter: {
    press: 'stroke',
    stroke: 'ink',
    width: 'highlighter',
    widthFactor: HIGHLIGHTER_WIDTH_FACTOR,
    opacity: HIGHLIGHTER_OPACITY,
    sprite: 'marker',
    cursor: 'default',
    hoverDrags: true,
    hostTraced: true,
  },
  arrow: SHAPE,
  rect: SHAPE,
  ellipse: SHAPE,
  line: SHAPE,
  eraser: {
    press: 'stroke',
    stroke: 'eraser',
    width: 'eraser',
    widthFactor: ERASER_WIDTH_FACTOR,
    opacity: 1,
    sprite: 'eraser',
    cursor: 'default',
    hoverDrags: false,
    hostTraced: false,
  },
  laser: {
    press: 'stroke',
    stroke: 'laser',
    width: 'stroke',
    widthFactor: 1,
    opacity: 1,
    sprite: 'crosshair',
    cursor: 'default',
    hoverDrags: true,
    hostTraced: false,
  },
  text: {
    press: 'none',
    stroke: null,
    width: 'text',
    widthFactor: 1,
    opacity: 1,
    sprite: null,
    cursor: 'text',
    hoverDrags: true,
    hostTraced: false,
  },
  stamp: {
    press: 'stamp',
    stroke: null,
    width: 'text',
    widthFactor: 1,
    opacity: 1,
    sprite: null,
    cursor: 'crosshair',
    hoverDrags: true,
    hostTraced: false,
  },
};

export function toolTraits(tool: ToolId): Readonly<ToolTraits> {
  return TOOL_TRAITS[tool];
}

/** The stroke kind of an action's tool (none for text and stamps). */
export function strokeKind(tool: ActionTool): StrokeKind | null {
  return TOOL_TRAITS[tool].stroke;
}

/** Pen and highlighter ink: a filled freehand outline. */
export function isInk(a: Action): a is InkAction {
  return TOOL_TRAITS[a.tool].stroke === 'ink';
}

export function widthCategory(tool: ToolId): WidthCategory {
  return TOOL_TRAITS[tool].width;
}

/** Width in logical pixels given to a new action of the tool. */
export function toolLineWidth(tool: ToolId, step: number): number {
  return step * TOOL_TRAITS[tool].widthFactor;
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
