// Two-point shapes: the end point under angle snapping, the arrow polygon, and
// the outline each shape is drawn along, live and committed alike.
import { DEFAULT_SNAP_STEP } from '../../shared/config';
import type { Vec } from './geometry';
import type { ActionTool, ShapeAction } from './types';

/** Precision the angle quotient is rounded to before snapping, so that exact halves stay halves. */
const SNAP_QUOTIENT_PRECISION = 1e9;
/** Arrows shorter than this draw nothing. */
const MIN_ARROW_LENGTH = 2;
/** The head takes at most this share of the arrow's length. */
const MAX_HEAD_SHARE = 0.45;
/** Head length: at least this, else this many widths. */
const HEAD_LENGTH_MIN = 18;
const HEAD_LENGTH_PER_WIDTH = 5;
/** Head half-width: at least this, else this many widths. */
const HEAD_HALF_MIN = 8;
const HEAD_HALF_PER_WIDTH = 2.5;
/** Tail half-width: at least this, else this many widths. */
const TAIL_HALF_MIN = 0.5;
const TAIL_HALF_PER_WIDTH = 0.15;
/** Neck half-width (where the shaft meets the head): at least this, else this many widths. */
const NECK_HALF_MIN = 1.5;
const NECK_HALF_PER_WIDTH = 0.7;

/** End of a line or arrow whose angle is rounded to a multiple of the step (halves towards +∞). */
function snapAngleEnd(start: Vec, sample: Vec, stepDeg: number): Vec {
  if (sample.x === start.x && sample.y === start.y) return { x: sample.x, y: sample.y };
  const step = ((Number.isFinite(stepDeg) && stepDeg > 0 ? stepDeg : DEFAULT_SNAP_STEP) * Math.PI) / 180;
  const dx = sample.x - start.x;
  const dy = sample.y - start.y;
  const q = Math.round((Math.atan2(dy, dx) / step) * SNAP_QUOTIENT_PRECISION) / SNAP_QUOTIENT_PRECISION;
  const theta = Math.round(q) * step;
  const dist = Math.hypot(dx, dy);
  return { x: start.x + Math.cos(theta) * dist, y: start.y + Math.sin(theta) * dist };
}

/** End of a square (or circle) box: the larger span on both axes, towards the sample. */
function squareEnd(start: Vec, sample: Vec): Vec {
  const d = Math.max(Math.abs(sample.x - start.x), Math.abs(sample.y - start.y));
  return { x: start.x + (sample.x < start.x ? -d : d), y: start.y + (sample.y < start.y ? -d : d) };
}

/** End point of a shape for the sample, with or without snapping. */
export function shapeEnd(tool: ActionTool, start: Vec, sample: Vec, snap: boolean, stepDeg: number): Vec {
  if (!snap) return { x: sample.x, y: sample.y };
  if (tool === 'line' || tool === 'arrow') return snapAngleEnd(start, sample, stepDeg);
  return squareEnd(start, sample);
}

export interface ArrowGeometry {
  /** Head length along the shaft. */
  headLength: number;
  headHalfWidth: number;
  tailHalfWidth: number;
  neckHalfWidth: number;
  /** Closed polygon: tail, neck, head side, tip, other head side, neck, tail. */
  polygon: Vec[];
}

/** The arrow from a to b at width w, or none when it is shorter than 2 pixels. */
export function arrowGeometry(a: Vec, b: Vec, w: number): ArrowGeometry | null {
  const len = Math.hypot(b.x - a.x, b.y - a.y);
  if (!(len >= MIN_ARROW_LENGTH)) return null;
  const theta = Math.atan2(b.y - a.y, b.x - a.x);
  const nx = -Math.sin(theta);
  const ny = Math.cos(theta);
  const u = Math.max(HEAD_LENGTH_MIN, HEAD_LENGTH_PER_WIDTH * w);
  const h = Math.max(HEAD_HALF_MIN, HEAD_HALF_PER_WIDTH * w);
  const t = Math.max(TAIL_HALF_MIN, TAIL_HALF_PER_WIDTH * w);
  const p = Math.max(NECK_HALF_MIN, NECK_HALF_PER_WIDTH * w);
  const headLength = Math.min(u, MAX_HEAD_SHARE * len);
  const k = 1 - headLength / len;
  const N = { x: a.x + (b.x - a.x) * k, y: a.y + (b.y - a.y) * k };
  const at = (c: Vec, s: number) => ({ x: c.x + nx * s, y: c.y + ny * s });
  return {
    headLength,
    headHalfWidth: h,
    tailHalfWidth: t,
    neckHalfWidth: p,
    polygon: [at(a, t), at(N, p), at(N, h), { x: b.x, y: b.y }, at(N, -h), at(N, -p), at(a, -t)],
  };
}

/**
 * What a two-point shape draws: a path (stroked, or filled for the arrow) or
 * an ellipse (stroked), from p to q at width w; none for an arrow too short
 * to draw.
 */
export type ShapeOutline =
  { kind: 'path'; points: Vec[]; closed: boolean; filled: boolean } | { kind: 'ellipse'; cx: number; cy: number; rx: number; ry: number };

export function shapeOutline(tool: ShapeAction['tool'], p: Vec, q: Vec, w: number): ShapeOutline | null {
  switch (tool) {
    case 'line':
      return { kind: 'path', points: [p, q], closed: false, filled: false };
    case 'rect': {
      const x1 = Math.min(p.x, q.x);
      const y1 = Math.min(p.y, q.y);
      const x2 = x1 + Math.abs(q.x - p.x);
      const y2 = y1 + Math.abs(q.y - p.y);
      return {
        kind: 'path',
        points: [
          { x: x1, y: y1 },
          { x: x2, y: y1 },
          { x: x2, y: y2 },
          { x: x1, y: y2 },
        ],
        closed: true,
        filled: false,
      };
    }
    case 'ellipse':
      return { kind: 'ellipse', cx: (p.x + q.x) / 2, cy: (p.y + q.y) / 2, rx: Math.abs(q.x - p.x) / 2, ry: Math.abs(q.y - p.y) / 2 };
    case 'arrow': {
      const g = arrowGeometry(p, q, w);
      return g && { kind: 'path', points: g.polygon, closed: true, filled: true };
    }
  }
}
