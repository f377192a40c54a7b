// The hand-over from the host's live ink to the view's committed ink, as a
// user sees it: strokes drawn with XTest, the screen read while the button is
// still held (the pointer resting at the stroke's end) and again once the
// view's ink has taken over. Both pictures must match up to the anti-aliased
// edge (the live ink reaching the resting pointer, and as wide as the
// committed ink where the line turns).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { REPO, freshFolder, homeWithConfig } from './app';
import { startDrawing } from './host_bridge';
import { SHAPES, bounds, changedPercent, solidDifferences, strokeLength } from '../support/ink_pictures.mjs';
import { TraceWatch, cursorMask, liveAndCommitted } from './stroke_pictures';
import { XDisplay } from './x11';

const x = new XDisplay();

const PEN_WIDTH = 8;

describe('the hand-over from live ink to committed ink', () => {
  it('is invisible for slow, fast, zigzag and 100-px-step strokes, the live ink reaching the resting pointer', async () => {
    const config = JSON.parse(readFileSync(join(REPO, 'tests', 'fixtures', 'default-config.json'), 'utf8'));
    config.general.lineWidths.stroke = PEN_WIDTH;
    const { home } = homeWithConfig((file) => writeFileSync(file, JSON.stringify(config)));
    const { app } = await startDrawing(x, [100, 1000], { home });
    const folder = freshFolder('quillet-handover-');
    const traces = new TraceWatch(app);
    const report: Record<string, { differences: string[]; changedPct: number; inked: number }> = {};
    for (const { name, path } of SHAPES) {
      const rect = bounds(path, PEN_WIDTH + 6);
      expect(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= 1920 && rect.y + rect.h <= 1080, `${name} on screen`).toBe(true);
      const cursor = await cursorMask(x, rect, path[path.length - 1]);
      const { live, committed } = await liveAndCommitted(x, traces, path, rect, join(folder, `${name}.rgb`), [100, 1000]);
      report[name] = {
        differences: solidDifferences(live, committed, rect, cursor).slice(0, 8),
        changedPct: Number(changedPercent(live, committed, cursor).toFixed(2)),
        inked: committed.filter((v) => v > 0.5).length,
      };
      // Something was drawn: its smoothed, overlapping line still covers a good share of its length by its width.
      expect(report[name].inked, name).toBeGreaterThan(strokeLength(path) * PEN_WIDTH * 0.3);
    }
    console.log('hand-over', JSON.stringify(report));
    // Ink short of the resting pointer, or thinner or wider where a line turns, shows as solid differences.
    for (const [name, r] of Object.entries(report)) expect({ name, differences: r.differences }).toEqual({ name, differences: [] });
  });
});
