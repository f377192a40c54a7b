// Pen ink as a user sees it on a composited display: fast XTest strokes
// (build/ink_probe sends them on a tight schedule, which xdotool cannot) and
// the root window read back while the button is held and after release; and
// the cursor the host draws for the view, which goes with the view.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { freshFolder } from './app';
import { startDrawing, startWithBridge } from './host_bridge';
import { HOTKEY, flicksAfterHotkey, probe, sleep } from './ink_probe';
import { XDisplay, eventually } from './x11';

const x = new XDisplay();

/** Starts the app and enters drawing with the pen once the view is ready for strokes. */
async function startPen(): Promise<void> {
  await startDrawing(x, [100, 1000]);
  await sleep(500);
}

type Point = [number, number];

/** Reads pixels in screen coordinates; answers whether one is pen ink (strongly red). */
interface InkReader {
  ink(px: number, py: number): boolean;
}

const isRed = (r: number, g: number, b: number) => r > 150 && g < 110 && b < 110;

function screenInk(): InkReader {
  const shot = x.screenshot();
  return { ink: (px, py) => isRed(...shot.pixel(px, py)) };
}

/** A rectangle the probe wrote as raw RGB. */
function grabbedInk(file: string, rx: number, ry: number, rw: number, rh: number): InkReader {
  const rgb = readFileSync(file);
  if (rgb.length !== rw * rh * 3) throw new Error(`grab of ${rgb.length} bytes for ${rw}x${rh}`);
  return {
    ink: (px, py) => {
      const i = px - rx;
      const j = py - ry;
      if (i < 0 || j < 0 || i >= rw || j >= rh) throw new Error(`(${px}, ${py}) is outside the grab`);
      const at = (j * rw + i) * 3;
      return isRed(rgb[at], rgb[at + 1], rgb[at + 2]);
    },
  };
}

interface Circle {
  cx: number;
  cy: number;
  r: number;
}

/**
 * Walks the radius at `angle` from 10 px inside the circle to 10 px outside
 * and answers a complaint unless the ink there is a thin band centred within
 * 3 px of the circle: a chord cuts inside it, a lost sample cuts a corner,
 * and a smear or blob would reach the far ends of the walk.
 */
function radialComplaint(reader: InkReader, c: Circle, angle: number): string | undefined {
  const inked: number[] = [];
  for (let o = -10; o <= 10; o += 0.5) {
    // Pointer positions are pixel corners: the pixel at (px, py) spans px to px + 1.
    const px = Math.floor(c.cx + (c.r + o) * Math.cos(angle));
    const py = Math.floor(c.cy + (c.r + o) * Math.sin(angle));
    if (reader.ink(px, py)) inked.push(o);
  }
  const where = `${((angle * 180) / Math.PI).toFixed(1)}°`;
  if (inked.length === 0) return `${where}: no ink within 10 px`;
  const centre = inked.reduce((a, b) => a + b, 0) / inked.length;
  if (Math.abs(centre) > 3 || inked.some((o) => Math.abs(o) >= 7)) return `${where}: ink at offsets ${inked.join(',')}`;
  return undefined;
}

/** Complaints at every sampled point of the circle and at the middle of each arc between two samples. */
function circleComplaints(reader: InkReader, c: Circle, points: number, skipNear?: Point): string[] {
  const out: string[] = [];
  for (let k = 0; k < 2 * points; k++) {
    const angle = (Math.PI * k) / points;
    if (skipNear) {
      const px = c.cx + c.r * Math.cos(angle);
      const py = c.cy + c.r * Math.sin(angle);
      if (Math.hypot(px - skipNear[0], py - skipNear[1]) < 45) continue;
    }
    const complaint = radialComplaint(reader, c, angle);
    if (complaint) out.push(`${k % 2 ? 'arc middle' : 'sample'} ${complaint}`);
  }
  return out;
}

/**
 * Waits up to 10 s for check() to have nothing to complain about, then
 * answers its complaints once the screen had time to settle.
 */
async function settledComplaints(check: () => string[]): Promise<string[]> {
  await eventually(() => (check().length === 0 ? true : undefined), 'no complaints').catch(() => undefined);
  await sleep(1500);
  return check();
}

describe('pen ink from fast XTest input', () => {
  // A circle in about 0.4 s. Moves only 2-3 ms apart are merged by the X
  // server's own input queue whenever it is busy (plain Chromium then loses
  // them too), so the samples go out at a pace the server passes on one by one.
  it.each([
    { points: 48, intervalMs: 8 },
    { points: 72, intervalMs: 6 },
  ])('a circle of $points samples $intervalMs ms apart is inked along its arcs', async ({ points, intervalMs }) => {
    await startPen();
    const c: Circle = { cx: 960, cy: 540, r: 150 };
    // Nothing red lies on the circle before it is drawn.
    const before = screenInk();
    const blank = circleComplaints(before, c, points).filter((s) => s.includes('no ink'));
    expect(blank.length).toBe(2 * points);

    const path: number[] = [];
    for (let i = 0; i <= points; i++) {
      const a = (2 * Math.PI * i) / points;
      path.push(Math.round(c.cx + c.r * Math.cos(a)), Math.round(c.cy + c.r * Math.sin(a)));
    }
    const grab = join(freshFolder('quillet-ink-'), 'held.rgb');
    const rect = { x: c.cx - c.r - 20, y: c.cy - c.r - 20, w: 2 * c.r + 40, h: 2 * c.r + 40 };
    const out = probe('path', intervalMs, 700, grab, rect.x, rect.y, rect.w, rect.h, ...path);
    // The moves went out on schedule; a stall here would test slow input instead.
    expect(Number(/late_ms ([\d.]+)/.exec(out)?.[1])).toBeLessThan(40);
    x.movePointer(c.cx, c.cy);

    // While the button is still held, the pointer (and the drawn cursor) at the circle's start.
    const held = grabbedInk(grab, rect.x, rect.y, rect.w, rect.h);
    const whileHeld = circleComplaints(held, c, points, [path[0], path[1]]);
    const afterRelease = await settledComplaints(() => circleComplaints(screenInk(), c, points));
    expect({ whileHeld, afterRelease }).toEqual({ whileHeld: [], afterRelease: [] });
  });

  it.each([
    { name: 'horizontal', from: [400, 300] as Point, to: [1000, 300] as Point, steps: 75 },
    { name: 'diagonal', from: [500, 450] as Point, to: [900, 850] as Point, steps: 50 },
    { name: 'short and upwards', from: [1400, 700] as Point, to: [1340, 560] as Point, steps: 10 },
  ])('a $name line ends within 2 px of the press and release points', async ({ from, to, steps }) => {
    await startPen();
    const path: number[] = [];
    for (let i = 0; i <= steps; i++) {
      path.push(Math.round(from[0] + ((to[0] - from[0]) * i) / steps), Math.round(from[1] + ((to[1] - from[1]) * i) / steps));
    }
    probe('path', 8, 0, '-', 0, 0, 0, 0, ...path);
    x.movePointer(100, 1000);

    const length = Math.hypot(to[0] - from[0], to[1] - from[1]);
    const u = [(to[0] - from[0]) / length, (to[1] - from[1]) / length];
    const lineComplaints = (): string[] => {
      const reader = screenInk();
      // Along the line and past its ends: where the ink near it starts and stops, and gaps.
      const along: number[] = [];
      for (let t = -15; t <= length + 15; t += 0.5) {
        const hit = [-2, -1, 0, 1, 2].some((d) =>
          reader.ink(Math.floor(from[0] + u[0] * t - u[1] * d), Math.floor(from[1] + u[1] * t + u[0] * d)),
        );
        if (hit) along.push(t);
      }
      if (along.length === 0) return ['no ink along the line'];
      const out: string[] = [];
      const first = along[0];
      const last = along[along.length - 1];
      if (Math.abs(first) > 2) out.push(`ink starts ${first.toFixed(1)} px from the press point`);
      if (Math.abs(last - length) > 2) out.push(`ink ends ${(last - length).toFixed(1)} px from the release point`);
      for (let i = 1; i < along.length; i++) {
        if (along[i] - along[i - 1] > 2) out.push(`gap from ${along[i - 1]} to ${along[i]} px`);
      }
      return out;
    };
    expect(await settledComplaints(lineComplaints)).toEqual([]);
  });

  it('a flick pressed 50 ms after the drawing hotkey leaves ink, every time', async () => {
    const { bridge } = await startWithBridge();
    await sleep(1000);
    expect(await flicksAfterHotkey(bridge, 3)).toEqual(['inked 1', 'inked 1', 'inked 1']);
  });
});

describe('the first stroke after start-up', () => {
  it('is traced live by the host from its press, 50 ms after the hotkey', async () => {
    const { app } = await startWithBridge();
    expect(probe('flick', 50, 600, 400, ...HOTKEY)).toBe('inked 1');
    // The host drew it live (the view arms it before the hotkey) and let it go once the view's ink was shown.
    await app.waitFor('finished traces let go');
  });
});

describe('the cursor drawn by the host', () => {
  it('goes with the view that handed it over: a reload takes it back even when no new view starts', async () => {
    const { bridge } = await startDrawing(x, [300, 300]);
    // A picture no view draws: a solid green square with its hotspot at the top-left corner.
    const handGreen = () =>
      bridge.invokeWith(
        'set_live_cursor',
        `(() => {
          const c = document.createElement('canvas');
          c.width = c.height = 40;
          const g = c.getContext('2d');
          g.fillStyle = '#00ff00';
          g.fillRect(0, 0, 40, 40);
          return { dataUrl: c.toDataURL('image/png'), hotX: 0, hotY: 0, scale: 1 };
        })()`,
      );
    // Each look nudges the pointer by a pixel: the host draws the cursor where it last saw the pointer move.
    let nudge = 0;
    const greenAtPointer = () => {
      nudge = 1 - nudge;
      x.movePointer(300 + nudge, 300);
      const [r, g, b] = x.screenshot().pixel(320, 320);
      return g > 200 && r < 80 && b < 80;
    };
    // Handed again at each look: the view's own entry may still be handing over its look.
    await eventually(async () => {
      expect(await handGreen()).toEqual({ ok: true, value: null });
      return greenAtPointer() ? true : undefined;
    }, 'the handed cursor at the pointer');
    // The page reloads with its scripts off: nothing hands a cursor over again.
    await bridge.session.send('Emulation.setScriptExecutionDisabled', { value: true });
    await bridge.session.send('Page.reload');
    await eventually(() => (greenAtPointer() ? undefined : true), 'no cursor left at the pointer');
  });
});
