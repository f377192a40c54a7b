// Pictures of strokes compared as ink coverage per pixel: the stroke shapes
// the hand-over from live to committed ink is judged on, the coverage of the
// initial red ink over the grey screen, where a drawn cursor covers a
// picture, and how two pictures differ. The end-to-end tests and the ink
// benchmark read the screen their own ways and share these.

/** How much of a pixel the initial red ink (#FF0000) covers, 0 to 1 (its opacity where translucent), over the grey screen beneath. */
export const coverage = (r, g) => Math.min(1, Math.max(0, (r - g) / 255));

/** Coverage of every pixel of a rectangle from raw RGB bytes, row by row. */
export function coverageOfRgb(rgb, rect) {
  if (rgb.length !== rect.w * rect.h * 3) throw new Error(`grab of ${rgb.length} bytes for ${rect.w}x${rect.h}`);
  const out = new Float32Array(rect.w * rect.h);
  for (let i = 0; i < out.length; i++) out[i] = coverage(rgb[i * 3], rgb[i * 3 + 1]);
  return out;
}

/** Coverage of 0xRRGGBB pixels. */
export const coverageOfPixels = (pixels) => Float32Array.from(pixels, (p) => coverage(p >> 16, (p >> 8) & 0xff));

/** Where two pictures of a rectangle differ (the drawn cursor showing in one), one pixel wider all round. */
export function changeMask(bare, shown, rect) {
  const mask = new Uint8Array(rect.w * rect.h);
  for (let k = 0; k < mask.length; k++) {
    if (shown[k] === bare[k]) continue;
    const i = k % rect.w;
    const j = Math.floor(k / rect.w);
    for (let dj = -1; dj <= 1; dj++)
      for (let di = -1; di <= 1; di++) {
        const ii = i + di;
        const jj = j + dj;
        if (ii >= 0 && jj >= 0 && ii < rect.w && jj < rect.h) mask[jj * rect.w + ii] = 1;
      }
  }
  return mask;
}

/**
 * Pixels fully inked in one picture and bare in the other (away from the
 * cursor): more than an anti-aliased edge apart. `full` is the coverage of
 * the ink's inside (its opacity).
 */
export function solidDifferences(a, b, rect, cursor, full = 1) {
  const out = [];
  for (let k = 0; k < a.length; k++) {
    if (cursor[k]) continue;
    if ((a[k] > 0.8 * full && b[k] < 0.2 * full) || (b[k] > 0.8 * full && a[k] < 0.2 * full))
      out.push(`(${rect.x + (k % rect.w)}, ${rect.y + Math.floor(k / rect.w)}) ${a[k].toFixed(2)} → ${b[k].toFixed(2)}`);
  }
  return out;
}

/** The share (percent) of the stroke's pixels that change visibly between the two pictures. */
export function changedPercent(a, b, cursor, full = 1) {
  let ink = 0;
  let changed = 0;
  for (let k = 0; k < a.length; k++) {
    if (cursor[k] || (a[k] < 0.5 * full && b[k] < 0.5 * full)) continue;
    ink++;
    if (Math.abs(a[k] - b[k]) > 0.25 * full) changed++;
  }
  return (100 * changed) / Math.max(1, ink);
}

export const strokeLength = (path) => path.slice(1).reduce((sum, p, i) => sum + Math.hypot(p[0] - path[i][0], p[1] - path[i][1]), 0);

export function bounds(path, pad) {
  const xs = path.map((p) => p[0]);
  const ys = path.map((p) => p[1]);
  const x0 = Math.min(...xs) - pad;
  const y0 = Math.min(...ys) - pad;
  return { x: x0, y: y0, w: Math.max(...xs) + pad - x0, h: Math.max(...ys) + pad - y0 };
}

/** Points every `step` px along a curve given by its arc, from `from` at heading `heading`, turning `turn` radians per step. */
export function turning(from, step, n, heading, turn) {
  const out = [from];
  let [px, py] = from;
  let a = heading;
  for (let i = 0; i < n; i++) {
    a += turn(i);
    px += step * Math.cos(a);
    py += step * Math.sin(a);
    out.push([Math.round(px), Math.round(py)]);
  }
  return out;
}

/** Slow, fast, zigzag and 100-px-step strokes, each with its own place on a 1920 × 1080 screen. */
export const SHAPES = [
  { name: 'slow', path: turning([150, 150], 3, 120, 0, (i) => 0.03 * Math.sin(i / 12)) },
  { name: 'fast', path: turning([700, 120], 28, 14, 0, () => 0.3) },
  { name: 'zigzag', path: turning([1150, 200], 40, 12, -1.1, (i) => (i === 0 ? 0 : i % 2 ? 2.2 : -2.2)) },
  { name: '100-px-step', path: turning([250, 620], 100, 6, 0, (i) => (i === 0 ? 0 : 1.05)) },
];
