// The laser trail drawn on a real canvas in Chromium, checked by its pixels.
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { bundleForPage } from '../../../tests/support/bundle.mjs';
import type { drawLaserTrail, laserOutline } from '../../src/overlay/engine/laser';
import { newPage, useChromium } from './harness';

useChromium();

const LASER = fileURLToPath(new URL('../../src/overlay/engine/laser.ts', import.meta.url));
let code = '';
beforeAll(async () => {
  code = await bundleForPage(
    `import { drawLaserTrail, laserOutline } from ${JSON.stringify(LASER)};\nwindow.laser = { drawLaserTrail, laserOutline };`,
  );
});

interface V {
  x: number;
  y: number;
}

/** Whether the closed outline winds round p (the canvas's nonzero rule: the head's cap overlaps itself). */
function inside(p: V, outline: V[]): boolean {
  let winding = 0;
  for (let i = 1; i < outline.length; i++) {
    const a = outline[i - 1];
    const b = outline[i];
    const side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && side > 0) winding++;
    else if (a.y > p.y && b.y <= p.y && side < 0) winding--;
  }
  return winding !== 0;
}

function distanceToEdge(p: V, polygon: V[]): number {
  let best = Infinity;
  for (let i = 1; i < polygon.length; i++) {
    const a = polygon[i - 1];
    const b = polygon[i];
    const len2 = (b.x - a.x) ** 2 + (b.y - a.y) ** 2;
    const t = len2 === 0 ? 0 : Math.max(0, Math.min(1, ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2));
    best = Math.min(best, Math.hypot(p.x - a.x - t * (b.x - a.x), p.y - a.y - t * (b.y - a.y)));
  }
  return best;
}

describe('laser trail on a canvas', () => {
  it('fills its outline in its own colour, opaque over what is there, and leaves the context as it was', async () => {
    const page = await newPage({ viewport: { width: 300, height: 200 } });
    await page.setContent('<!doctype html><body style="margin:0"></body>');
    await page.addScriptTag({ type: 'module', content: code });
    await page.waitForFunction(() => 'laser' in window);
    const drawn = await page.evaluate(() => {
      const { laser } = window as unknown as { laser: { drawLaserTrail: typeof drawLaserTrail; laserOutline: typeof laserOutline } };
      const canvas = document.createElement('canvas');
      canvas.width = 300;
      canvas.height = 200;
      document.body.append(canvas);
      const ctx = canvas.getContext('2d')!;
      ctx.fillStyle = '#0000FF';
      ctx.fillRect(0, 0, 300, 200);
      // A context state that would change the trail's look if it leaked into it.
      ctx.globalAlpha = 0.3;
      ctx.globalCompositeOperation = 'multiply';
      ctx.fillStyle = '#00FF00';
      ctx.lineWidth = 20;
      const now = 5000;
      const trail = {
        color: '#FF3B30',
        lineWidth: 8,
        points: Array.from({ length: 25 }, (_, i) => ({ x: 40 + i * 9, y: 100 + Math.sin(i / 3) * 40, t: now - (24 - i) * 8 })),
      };
      laser.drawLaserTrail(ctx, trail, now, true);
      return {
        outline: laser.laserOutline(trail, now, true),
        state: [ctx.globalAlpha, ctx.globalCompositeOperation, ctx.fillStyle, ctx.lineWidth],
        rgba: Array.from(ctx.getImageData(0, 0, 300, 200).data),
      };
    });
    expect(drawn.state).toEqual([0.3, 'multiply', '#00ff00', 20]);
    expect(drawn.outline.length).toBeGreaterThan(20);

    // Well inside the outline the trail's colour; well outside it the backdrop. The edge is under 1 px wide.
    const faults: string[] = [];
    let filled = 0;
    for (let y = 0; y < 200; y++) {
      for (let x = 0; x < 300; x++) {
        const centre = { x: x + 0.5, y: y + 0.5 };
        const d = distanceToEdge(centre, drawn.outline);
        if (d < 1.5) continue;
        const want = inside(centre, drawn.outline) ? [255, 59, 48, 255] : [0, 0, 255, 255];
        const at = (y * 300 + x) * 4;
        const got = drawn.rgba.slice(at, at + 4);
        if (want[2] === 48) filled++;
        if (got.join() !== want.join() && faults.length < 10) faults.push(`(${x}, ${y}): ${got.join()} for ${want.join()}`);
      }
    }
    expect(faults).toEqual([]);
    expect(filled).toBeGreaterThan(500);
  });
});
