// The toolbar panel's size and the margin the toolbar window keeps from the
// overlay monitor's edges: the facts both views and the host go by (the
// host's tests read the same facts from tests/fixtures/toolbar-geometry.json).
// Logical pixels.
import type { MonitorBounds } from './protocol';

/** Width of the panel and of the window fitted to it. */
export const PANEL_WIDTH = 320;
/** Panel height until one has been measured. */
export const DEFAULT_PANEL_HEIGHT = 234;
/** A window lower than this has not been fitted yet. */
export const MIN_PANEL_HEIGHT = 64;
/** Kept from every monitor edge: on restore, at drawing start, while dragging, and by the host's popup. */
export const EDGE_MARGIN = 8;

export interface Point {
  x: number;
  y: number;
}

/**
 * The panel's top-left corner moved so that a panel of height `h` keeps
 * `margin` from every edge of the bounds; on a monitor too small for that,
 * the top-left margin wins.
 */
export function clampInto(p: Point, h: number, b: MonitorBounds, margin = EDGE_MARGIN): Point {
  const minX = b.left + margin;
  const minY = b.top + margin;
  return {
    x: Math.min(Math.max(p.x, minX), Math.max(minX, b.left + b.width - PANEL_WIDTH - margin)),
    y: Math.min(Math.max(p.y, minY), Math.max(minY, b.top + b.height - h - margin)),
  };
}
