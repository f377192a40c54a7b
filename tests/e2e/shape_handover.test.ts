// The hand-over from the host's live shapes to the view's committed shapes, as
// a user sees it: shapes dragged with XTest (the tool chosen by its key or by
// the modifiers held at the press), the screen read while the button is still
// held and again once the view's shape has taken over. Both pictures must
// match up to the anti-aliased edge: the live shape is where the engine puts
// the committed one, snapped alike, with its width and its arrow head.
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { freshFolder } from './app';
import { startDrawing } from './host_bridge';
import { type Point, bounds, changedPercent, solidDifferences } from '../support/ink_pictures.mjs';
import { TraceWatch, cursorMask, liveAndCommitted } from './stroke_pictures';
import { XDisplay } from './x11';

const x = new XDisplay();
const PARK: Point = [100, 1040];
/** The shapes' default width (step 3), with room for an arrow's head and the anti-aliased edge. */
const PAD = 24;

/** A drag from `from` to `to` in steps of about 12 px. */
const drag = (from: Point, to: Point): Point[] => {
  const n = Math.max(1, Math.round(Math.hypot(to[0] - from[0], to[1] - from[1]) / 12));
  return Array.from({ length: n + 1 }, (_, i) => [
    Math.round(from[0] + ((to[0] - from[0]) * i) / n),
    Math.round(from[1] + ((to[1] - from[1]) * i) / n),
  ]);
};

interface Case {
  name: string;
  /** The tool's key, pressed before the drag. */
  key?: string;
  /** Modifiers held from before the press to after the release. */
  held?: string[];
  from: Point;
  to: Point;
}

const CASES: Case[] = [
  { name: 'line', key: '6', from: [150, 150], to: [560, 330] },
  { name: 'rectangle', key: '4', from: [700, 120], to: [1040, 330] },
  { name: 'ellipse', key: '5', from: [1150, 120], to: [1560, 380] },
  { name: 'arrow', key: '3', from: [150, 480], to: [560, 700] },
  { name: 'Alt: a line, its angle snapped', held: ['alt'], from: [700, 480], to: [1030, 610] },
  { name: 'Ctrl+Shift: an arrow', held: ['ctrl', 'shift'], from: [1150, 700], to: [1560, 480] },
  { name: 'Shift: an ellipse', held: ['shift'], from: [300, 800], to: [620, 1000] },
];

describe('the hand-over from live shapes to committed shapes', () => {
  it('is invisible for each shape tool and the shapes the modifiers choose', async () => {
    const { app } = await startDrawing(x, PARK);
    const folder = freshFolder('quillet-shapes-');
    const pictures = new TraceWatch(app, /Live shapes: the picture let go/g);
    const handed = () => (app.output.match(/Command set_live_shapes from overlay/g) ?? []).length;
    const report: Record<string, { differences: string[]; changedPct: number; inked: number; handed: number }> = {};
    for (const c of CASES) {
      if (c.key) x.key(c.key);
      const path = drag(c.from, c.to);
      const rect = bounds(path, PAD);
      expect(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= 1920 && rect.y + rect.h <= 1080, `${c.name} on screen`).toBe(true);
      for (const m of c.held ?? []) x.xdotool('keydown', m);
      const before = handed();
      try {
        const cursor = await cursorMask(x, rect, c.to);
        const { live, committed } = await liveAndCommitted(
          x,
          pictures,
          path,
          rect,
          join(folder, `${c.name.replace(/\W+/g, '-')}.rgb`),
          PARK,
        );
        report[c.name] = {
          differences: solidDifferences(live, committed, rect, cursor).slice(0, 8),
          changedPct: Number(changedPercent(live, committed, cursor).toFixed(2)),
          inked: committed.filter((v) => v > 0.5).length,
          handed: handed() - before,
        };
      } finally {
        for (const m of [...(c.held ?? [])].reverse()) x.xdotool('keyup', m);
      }
      // A shape was drawn, and the host was handed it as it changed.
      expect(report[c.name].inked, c.name).toBeGreaterThan(200);
      expect(report[c.name].handed, c.name).toBeGreaterThan(1);
    }
    console.log('shape hand-over', JSON.stringify(report));
    for (const [name, r] of Object.entries(report)) expect({ name, differences: r.differences }).toEqual({ name, differences: [] });
    // Seven drags, each read twice: a generous deadline for a busy machine.
  }, 180_000);
});
