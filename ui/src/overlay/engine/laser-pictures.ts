// The laser's pictures as primitives for a native layer: every trail's
// outline at a time, filled and edged as drawLaserTrail draws it, and the
// pictures at the following fade ticks, up to the end of the fade.
import { FadingTrails, LASER_FADE_MS, LASER_TICK_MS, laserPicture, type LaserTrail } from './laser';

/** A trail's outline as a closed polygon, filled and edged in its colour (round joins). */
export interface LaserShape {
  /** Flat x0, y0, x1, y1, … in logical pixels. */
  points: number[];
  closed: true;
  fill: string;
  stroke: string;
  /** The edge's width, logical pixels. */
  width: number;
}

/** The trails a picture shows: those fading (oldest first) and the stroke being drawn. */
export interface LaserTrails {
  fading: readonly LaserTrail[];
  active: LaserTrail | null;
}

/** A fade schedule: pictures `frameMs` apart, the first `frameMs` after now; the last shows nothing. */
export interface LaserSchedule {
  frames: LaserShape[][];
  frameMs: number;
}

/** Coordinates go in tenths of a pixel: below what anti-aliasing shows, and short in JSON. */
const round = (v: number): number => Math.round(v * 10) / 10;

function shapeOf(trail: LaserTrail, now: number, keepHead: boolean): LaserShape | null {
  const picture = laserPicture(trail, now, keepHead);
  if (!picture) return null;
  const points: number[] = [];
  for (const q of picture.outline) points.push(round(q.x), round(q.y));
  return { points, closed: true, fill: picture.color, stroke: picture.color, width: picture.edgeWidth };
}

/** What the trails show at `now`, drawn in this order: the fading trails, then the stroke being drawn with its head. */
export function laserShapes({ fading, active }: LaserTrails, now: number): LaserShape[] {
  const out: LaserShape[] = [];
  for (const trail of fading) {
    const s = shapeOf(trail, now, false);
    if (s) out.push(s);
  }
  const s = active && shapeOf(active, now, true);
  if (s) out.push(s);
  return out;
}

/** The trails as the fade tick at `t` leaves them (copies: the trails given stay as they are). */
function prunedAt({ fading, active }: LaserTrails, t: number): LaserTrails {
  const pruned = new FadingTrails();
  for (const trail of fading) pruned.add({ ...trail, points: [...trail.points] });
  const live = active && { ...active, points: [...active.points] };
  pruned.prune(t, live);
  return { fading: pruned.trails, active: live };
}

/** What the trails show at the later time `t`, pruned then, as if no point were added meanwhile. */
export function laserShapesAt(trails: LaserTrails, t: number): LaserShape[] {
  return laserShapes(prunedAt(trails, t), t);
}

/** The pictures at now + k × frameMs for k = 1 … count. */
export function laserFrames(trails: LaserTrails, now: number, frameMs: number, count: number): LaserShape[][] {
  const out: LaserShape[][] = [];
  for (let k = 1; k <= count; k++) out.push(laserShapesAt(trails, now + k * frameMs));
  return out;
}

/** When the newest point of any trail has faded; -Infinity without points. */
export function laserFadeEnd({ fading, active }: LaserTrails): number {
  let newest = -Infinity;
  for (const trail of active ? [...fading, active] : fading)
    for (const p of trail.points) if (p.t !== undefined && Number.isFinite(p.t)) newest = Math.max(newest, p.t);
  return newest + LASER_FADE_MS;
}

/**
 * The first fade tick after now at which the stroke being drawn shows
 * nothing if it takes no more samples (its head has faded with it).
 */
export function laserActiveEnd(active: LaserTrail, now: number): number {
  const end = laserFadeEnd({ fading: [], active });
  let t = now + LASER_TICK_MS;
  while (t < end && laserShapesAt({ fading: [], active }, t).length > 0) t += LASER_TICK_MS;
  return t;
}

export const numbersIn = (shapes: readonly LaserShape[]): number => shapes.reduce((n, s) => n + s.points.length, 0);

/**
 * The pictures from now to the end of the fade, as if no point were added
 * meanwhile, ending with the first one that shows nothing; none when nothing
 * is left to fade. They are LASER_TICK_MS apart, or a multiple of it when
 * that many would hold more than `maxNumbers` coordinates in all (the
 * pictures shrink as they fade: none holds more than the first ones).
 */
export function laserFadeSchedule(trails: LaserTrails, now: number, maxNumbers: number): LaserSchedule {
  const span = laserFadeEnd(trails) - now;
  if (!(span > 0)) return { frames: [], frameMs: LASER_TICK_MS };
  const ticks = Math.ceil(span / LASER_TICK_MS);
  const largest = Math.max(numbersIn(laserShapes(trails, now)), numbersIn(laserShapesAt(trails, now + LASER_TICK_MS)));
  const frameMs = LASER_TICK_MS * Math.max(1, Math.ceil((ticks * largest) / maxNumbers));
  const frames: LaserShape[][] = [];
  const last = Math.ceil(span / frameMs);
  for (let k = 1; k <= last; k++) {
    const shapes = laserShapesAt(trails, now + k * frameMs);
    frames.push(shapes);
    if (shapes.length === 0) return { frames, frameMs };
  }
  frames.push([]);
  return { frames, frameMs };
}
