// The picture of the shape being drawn as primitives the host paints natively:
// the same outline, width, colour and opacity the canvas draws it with.
import type { LiveShape } from '../../shared/protocol';
import { shapeOutline } from './shapes';
import type { ShapeAction } from './types';

/** "#RRGGBB" or "#RRGGBBAA" for a hex colour (short forms spelt out), else null. */
export function hexColor(color: string): string | null {
  const m = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(color.trim());
  if (!m) return null;
  const digits = m[1].length <= 4 ? [...m[1]].map((d) => d + d).join('') : m[1];
  return `#${digits.toUpperCase()}`;
}

/**
 * The shape as the host's primitives, or null when its colour is not one the
 * host reads (the view then draws it itself). Before its second point it is
 * the dot the canvas draws at the press; an arrow too short to draw is nothing.
 */
export function liveShapePrimitives(a: ShapeAction): LiveShape[] | null {
  const color = hexColor(a.color);
  if (!color) return null;
  const [p, q] = a.points;
  const paint = { alpha: a.opacity };
  if (!p) return [];
  if (!q) return [{ points: [p.x, p.y], stroke: color, width: a.lineWidth, ...paint }];
  const o = shapeOutline(a.tool, p, q, a.lineWidth);
  if (!o) return [];
  if (o.kind === 'ellipse') return [{ ellipse: [o.cx, o.cy, o.rx, o.ry], stroke: color, width: a.lineWidth, ...paint }];
  const points = o.points.flatMap((v) => [v.x, v.y]);
  return [
    o.filled
      ? { points, closed: o.closed, fill: color, ...paint }
      : { points, closed: o.closed, stroke: color, width: a.lineWidth, ...paint },
  ];
}
