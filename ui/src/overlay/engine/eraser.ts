// The two eraser modes: a stroke-mode eraser is attached to the actions it
// may cut; an object-mode gesture removes the topmost action under each sample.
import { boxesOverlap, inkBounds } from './bounds';
import type { EraseTarget, Removed } from './history';
import { centreLineNear } from './paths';
import type { Scene } from './scene';
import type { Action, Box, EraserAction } from './types';

/** Colour every eraser action carries (only its alpha matters: it cuts). */
export const ERASER_COLOR = 'rgba(0,0,0,1)';
/** An eraser reaches this far (logical pixels) beyond its half width: the anti-aliased fringe of its edge. */
const CUT_MARGIN = 1;

/** How far from its centre line an eraser cuts. */
function eraserReach(e: EraserAction): number {
  return e.lineWidth / 2 + CUT_MARGIN;
}

/** Whether the eraser comes near enough to the box to cut anything in it. */
export function eraserReaches(e: EraserAction, box: Box): boolean {
  const pts = e.points;
  if (pts.length !== 1) return centreLineNear(null, pts, box, eraserReach(e));
  const r = eraserReach(e);
  return pts[0].x + r >= box.x1 && pts[0].x - r <= box.x2 && pts[0].y + r >= box.y1 && pts[0].y - r <= box.y2;
}

/**
 * Where the committed cache changes after a stroke eraser is attached: under
 * the eraser, and over the whole of every target it reaches (one that was
 * drawn plainly until now is composited from now on, which rounds its edges a
 * little differently; whether earlier erasers reached its ink closely enough
 * to composite it already is the painter's call, so it is not guessed here).
 */
export function eraseRegion(eraser: EraserAction, targets: readonly EraseTarget[]): Box {
  const r = { ...eraser.bbox! };
  for (const t of targets) {
    const b = t.action.bbox;
    if (!b) continue;
    const ink = inkBounds(t.action, b);
    if (!eraserReaches(eraser, ink)) continue;
    r.x1 = Math.min(r.x1, ink.x1);
    r.y1 = Math.min(r.y1, ink.y1);
    r.x2 = Math.max(r.x2, ink.x2);
    r.y2 = Math.max(r.y2, ink.y2);
  }
  return r;
}

/**
 * Appends a committed stroke-mode eraser (with its `bbox`) to every scene
 * action whose bounds overlap the eraser's, in scene order; returns each
 * target with its eraser list before and after.
 */
export function attachEraser(actions: readonly Action[], eraser: EraserAction): EraseTarget[] {
  const box = eraser.bbox;
  if (!box) return [];
  const targets: EraseTarget[] = [];
  for (const a of actions) {
    if (!a.bbox || !boxesOverlap(a.bbox, box)) continue;
    const before = a.attachedErasers ? [...a.attachedErasers] : undefined;
    a.attachedErasers = [...(before ?? []), eraser];
    targets.push({ action: a, before, after: [...a.attachedErasers] });
  }
  return targets;
}

/** What an object-mode eraser gesture has removed so far, in removal order. */
export class ObjectEraseGesture {
  private entries: Removed[] = [];
  private processed = 0;

  get removed(): readonly Removed[] {
    return this.entries;
  }

  /**
   * Tests the points not yet processed: at each, the topmost action within
   * the kind's tolerance plus `reach` leaves the scene (at most one per point,
   * so the next points reach the ones below). Says whether any left.
   */
  process(scene: Scene, points: readonly { x: number; y: number }[], reach: number): boolean {
    let any = false;
    for (; this.processed < points.length; this.processed++) {
      const p = points[this.processed];
      const hit = scene.index.findActionAt(p.x, p.y, reach);
      if (!hit || !scene.removeAt(hit.index)) continue;
      this.entries.push({ action: hit.action, index: hit.index });
      any = true;
    }
    return any;
  }
}
