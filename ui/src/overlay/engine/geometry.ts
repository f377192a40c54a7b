// Small vector helpers used by the outline, shape and hit-test code.

export interface Vec {
  x: number;
  y: number;
}

/** Turns q about c by angle radians. */
export function rotateAround(q: Vec, c: Vec, angle: number): Vec {
  const s = Math.sin(angle);
  const k = Math.cos(angle);
  const px = q.x - c.x;
  const py = q.y - c.y;
  return { x: c.x + px * k - py * s, y: c.y + px * s + py * k };
}

/** (a, b) → (b, −a). */
export function perp(v: Vec): Vec {
  return { x: v.y, y: -v.x };
}

export function distSq(a: Vec, b: Vec): number {
  const dx = a.x - b.x;
  const dy = a.y - b.y;
  return dx * dx + dy * dy;
}

/** Squared distance from p to the segment a–b; a zero-length segment measures to a. */
export function distSqToSegment(p: Vec, a: Vec, b: Vec): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  let t = 0;
  if (len2 > 0) t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2));
  const ex = p.x - (a.x + t * dx);
  const ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}
