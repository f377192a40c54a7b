// The laser pointer on the real app, as a presenter sees it: the host paints
// the trails the view computes and steps their fade itself. The tail fades to
// nothing within the engine's fade time, whether the pointer rests with the
// button held or the button is released, and nothing is left behind; in a fast
// drag the head reaches the pointer, not the trail's smoothed end behind it.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { LASER_FADE_MS } from '../../ui/src/overlay/engine/laser';
import { REPO, freshFolder, homeWithConfig } from './app';
import { startDrawing } from './host_bridge';
import { type Point, type Rect, bounds } from '../support/ink_pictures.mjs';
import { cursorMask } from './stroke_pictures';
import { XDisplay, eventually } from './x11';
import { PROBE } from './ink_probe';

const x = new XDisplay();
const PARK: Point = [100, 1000];
/** The widest laser: 8 px across at the head. */
const WIDTH_STEP = 8;
/** Beyond the fade time, for the host's timer and the screen read on a loaded machine. */
const FADE_MARGIN_MS = 600;

/** The laser's initial colour (#FF0000) over the dark screen, anti-aliased edges left out. */
const isLaser = (r: number, g: number, b: number) => r > 150 && g < 110 && b < 110;

/** The screen's pixels in a rectangle, RGB row by row. */
function grab(rect: Rect): Buffer {
  return execFileSync('import', ['-window', 'root', '-crop', `${rect.w}x${rect.h}+${rect.x}+${rect.y}`, '-depth', '8', 'rgb:-'], {
    env: { ...process.env, DISPLAY: x.display },
    timeout: 30_000,
    maxBuffer: 64 * 1024 * 1024,
  });
}

const laserAt = (rgb: Buffer, k: number) => isLaser(rgb[k * 3], rgb[k * 3 + 1], rgb[k * 3 + 2]);

/** Laser-coloured pixels of a grab of `rect` that were not so in `bare` (the screen before), away from the drawn cursor's. */
function laserPixels(rgb: Buffer, bare: Buffer, rect: Rect, cursor?: Uint8Array): string[] {
  const out: string[] = [];
  for (let k = 0; k < rect.w * rect.h; k++)
    if (!cursor?.[k] && laserAt(rgb, k) && !laserAt(bare, k)) out.push(`(${rect.x + (k % rect.w)}, ${rect.y + Math.floor(k / rect.w)})`);
  return out;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** A wavy path from `from`, `n` steps of `step` px to the right. */
const wave = (from: Point, n: number, step: number): Point[] =>
  Array.from({ length: n + 1 }, (_, i) => [from[0] + i * step, Math.round(from[1] + 40 * Math.sin(i / 5))]);

async function startLaser() {
  const config = JSON.parse(readFileSync(join(REPO, 'tests', 'fixtures', 'default-config.json'), 'utf8'));
  config.general.lineWidths.stroke = WIDTH_STEP;
  const { home } = homeWithConfig((file) => writeFileSync(file, JSON.stringify(config)));
  const { app } = await startDrawing(x, PARK, { home });
  const armings = () => (app.output.match(/Command set_live_ink from overlay/g) ?? []).length;
  const before = armings();
  x.key('8');
  // The view disarms the pen's live ink once the laser is chosen.
  await eventually(() => (armings() > before ? true : undefined), 'the laser chosen');
  return app;
}

describe('the laser pointer', () => {
  it('fades to nothing within the fade time, resting with the button held or released, and leaves nothing behind', async () => {
    await startLaser();
    const folder = freshFolder('quillet-laser-');
    const cases: { name: string; path: Point[]; holdMs: number }[] = [
      // Read while held just after the last move (the trail shows), then released.
      { name: 'released', path: wave([200, 200], 60, 8), holdMs: 60 },
      // Read while still held, the pointer resting since its last move for longer than the fade.
      { name: 'resting with the button held', path: wave([200, 500], 60, 8), holdMs: LASER_FADE_MS + FADE_MARGIN_MS },
    ];
    const report: Record<string, { held: number; afterFade: string[]; later: string[] }> = {};
    for (const { name, path, holdMs } of cases) {
      const rect = bounds(path, 12);
      const end = path[path.length - 1];
      const cursor = await cursorMask(x, rect, end);
      x.movePointer(...PARK);
      await sleep(200);
      const bare = grab(rect);
      const file = join(folder, `${name.replace(/ /g, '-')}.rgb`);
      execFileSync(PROBE, ['path', 8, holdMs, file, rect.x, rect.y, rect.w, rect.h, ...path.flat()].map(String), { timeout: 30_000 });
      // At or after the last move: the probe held the button that long after it, then read and released.
      const lastMove = Date.now() - holdMs;
      const held = laserPixels(readFileSync(file), bare, rect, cursor).length;
      await sleep(Math.max(0, lastMove + LASER_FADE_MS + FADE_MARGIN_MS - Date.now()));
      const afterFade = laserPixels(grab(rect), bare, rect, cursor).slice(0, 8);
      x.movePointer(...PARK);
      await sleep(500);
      report[name] = { held, afterFade, later: laserPixels(grab(rect), bare, rect).slice(0, 8) };
    }
    console.log('laser fade', JSON.stringify(report));
    // The trail showed while the button was held just after the moves.
    expect(report.released.held).toBeGreaterThan(200);
    for (const [name, r] of Object.entries(report))
      expect({ name, afterFade: r.afterFade, later: r.later }).toEqual({ name, afterFade: [], later: [] });
    // Held past the fade, the grab was taken with the button still down: nothing then either.
    expect(report['resting with the button held'].held).toBe(0);
  });

  it('in a fast drag the head reaches the pointer soon after the last move', async () => {
    await startLaser();
    // 28 px diagonal steps every 8 ms: the smoothed trail ends some 19 px short of the pointer.
    const path: Point[] = Array.from({ length: 16 }, (_, i) => [400 + i * 20, 300 + i * 20]);
    const end = path[path.length - 1];
    // On the line from the trail's end to the pointer, clear of the crosshair's arms and centre.
    const between: Point[] = [3, 4, 5, 6].map((d) => [end[0] - d, end[1] - d]);
    const rect: Rect = { x: end[0] - 8, y: end[1] - 8, w: 10, h: 10 };
    x.movePointer(...PARK);
    await sleep(200);
    const probe = spawn(PROBE, ['path', '8', '1500', '-', '0', '0', '1', '1', ...path.flat().map(String)], { stdio: 'ignore' });
    const done = new Promise((resolve) => probe.on('exit', resolve));
    try {
      const inked = await eventually(
        () => {
          const rgb = grab(rect);
          const at = ([px, py]: Point) => (py - rect.y) * rect.w + (px - rect.x);
          const all = between.every((p) => isLaser(rgb[at(p) * 3], rgb[at(p) * 3 + 1], rgb[at(p) * 3 + 2]));
          return all ? true : undefined;
        },
        'laser-coloured pixels between the trail and the pointer while the button is held',
        1500,
      );
      expect(inked).toBe(true);
    } finally {
      await done;
    }
  });
});
