// Selection queries, the marquee and the selection overlay drawn on the
// preview layer.
import { boxesOverlap, selectionBounds } from './bounds';
import type { Vec } from './geometry';
import type { Scene } from './scene';
import type { Action, Box } from './types';

/** A release at most this far (squared, logical pixels) from the marquee start is a click. */
const MARQUEE_CLICK_DIST_SQ = 25;
/** Outline of each selected action. */
const SELECTED_STROKE = 'rgba(0, 122, 255, 0.95)';
/** Dash and gap of the selected outlines. */
const SELECTED_DASH = [6, 4];
/** Fill of an open marquee. */
const MARQUEE_FILL = 'rgba(0, 122, 255, 0.12)';
/** Outline of an open marquee. */
const MARQUEE_STROKE = 'rgba(0, 122, 255, 0.85)';
/** Dash and gap of the marquee outline. */
const MARQUEE_DASH = [4, 3];
/** Line width of both outlines. */
const OUTLINE_WIDTH = 1.5;

/** An open marquee: where it started, whether it adds to the selection, and its current rectangle. */
export interface Marquee {
  start: Vec;
  additive: boolean;
  /** Start and current corner, not normalised. */
  rect: Box;
}

function normaliseRect(r: Box): Box {
  return { x1: Math.min(r.x1, r.x2), y1: Math.min(r.y1, r.y2), x2: Math.max(r.x1, r.x2), y2: Math.max(r.y1, r.y2) };
}

/** Scene actions, in scene order, whose selection bounds overlap the rectangle (edges touching count). */
export function findActionsInRect(actions: readonly Action[], rect: Box): Action[] {
  const r = normaliseRect(rect);
  return actions.filter((a) => {
    const b = selectionBounds(a);
    return !!b && boxesOverlap(b, r);
  });
}

/** The selected scene action with the highest position whose selection bounds contain p; on a tie the later selected. */
export function findSelectedActionAt(scene: Scene, p: Vec): Action | null {
  let best: Action | null = null;
  let bestIndex = -1;
  for (const a of scene.selected()) {
    const i = scene.positionOf(a);
    const b = selectionBounds(a);
    if (i < 0 || !b || p.x < b.x1 || p.x > b.x2 || p.y < b.y1 || p.y > b.y2) continue;
    if (i >= bestIndex) {
      best = a;
      bestIndex = i;
    }
  }
  return best;
}

/**
 * The selection after a marquee is released at `end`, or null when it stays
 * as it is. A click (no drag beyond 5 px) empties a plain selection; a drag
 * selects what it framed, added to the selection when additive.
 */
export function marqueeSelection(m: Marquee, end: Vec, current: readonly Action[], framed: (r: Box) => Action[]): Action[] | null {
  const dx = end.x - m.start.x;
  const dy = end.y - m.start.y;
  if (!(dx * dx + dy * dy > MARQUEE_CLICK_DIST_SQ)) return m.additive ? null : [];
  const found = framed({ x1: m.start.x, y1: m.start.y, x2: end.x, y2: end.y });
  if (!m.additive) return found;
  const have = new Set(current);
  return [...current, ...found.filter((a) => !have.has(a))];
}

export type OverlayContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'beginPath'
  | 'rect'
  | 'fill'
  | 'stroke'
  | 'strokeRect'
  | 'setLineDash'
  | 'strokeStyle'
  | 'fillStyle'
  | 'lineWidth'
  | 'globalAlpha'
  | 'globalCompositeOperation'
>;

/** Dashed outlines of selected actions round the given bounds. */
export function drawOutlines(ctx: OverlayContext, boxes: readonly Box[]): void {
  if (boxes.length === 0) return;
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.lineWidth = OUTLINE_WIDTH;
  ctx.setLineDash(SELECTED_DASH);
  ctx.strokeStyle = SELECTED_STROKE;
  // One small path each: much cheaper to rasterise than one path spanning them all.
  for (const b of boxes) ctx.strokeRect(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
  ctx.restore();
}

/** An open marquee, normalised: a light fill and a dashed edge. */
export function drawMarquee(ctx: OverlayContext, marquee: Box): void {
  const r = normaliseRect(marquee);
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.lineWidth = OUTLINE_WIDTH;
  ctx.beginPath();
  ctx.rect(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
  ctx.fillStyle = MARQUEE_FILL;
  ctx.fill();
  ctx.setLineDash(MARQUEE_DASH);
  ctx.strokeStyle = MARQUEE_STROKE;
  ctx.stroke();
  ctx.restore();
}
