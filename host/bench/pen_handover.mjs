// The pen's hand-over from live ink to committed ink and its live ink at a
// resting pointer, read from the screen of a running app (see ink.mjs, which
// starts it with the pen PEN_WIDTH wide). Prints `name: value unit`:
//   handover_changed_pct  share of the stroke's pixels that change at the release (the
//                         live picture 300 ms after the last move against the committed
//                         one), worst of the slow, fast, zigzag and 100-px-step strokes
//   rest_gap_px           how far the live ink's end is from the pointer 50 ms after the
//                         last move of a fast stroke (steps near 90 px), button held: the
//                         ink's reach along the last step against the committed stroke's,
//                         which ends at the pointer; median
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { SHAPES, bounds, changeMask, changedPercent, coverageOfRgb, strokeLength, turning } from '../../tests/support/ink_pictures.mjs';

export const PEN_WIDTH = 8;
const PARK = [100, 1000];
/** A fast stroke: nine moves near 90 px apart, one every 8 ms, bending gently. */
const FAST = turning([400, 420], 90, 8, -0.45, () => 0.1);
const REST_RUNS = 5;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** 0xRRGGBB values of raw RGB bytes. */
const pixelsOf = (rgb) =>
  Uint32Array.from({ length: rgb.length / 3 }, (_, k) => (rgb[k * 3] << 16) | (rgb[k * 3 + 1] << 8) | rgb[k * 3 + 2]);

/**
 * The screen of the app under test: `probe` runs the ink probe on its
 * display, `output` is what the app has logged so far, `dir` a folder for grabs.
 */
export class PenScreen {
  constructor(display, probe, output, dir) {
    this.display = display;
    this.probe = probe;
    this.output = output;
    this.file = join(dir, 'grab.rgb');
    this.letGo = (output().match(/finished traces let go/g) ?? []).length;
  }

  move([x, y]) {
    execFileSync('xdotool', ['mousemove', String(x), String(y)], { env: { ...process.env, DISPLAY: this.display } });
  }

  /** The rectangle's raw RGB bytes. */
  grab(rect) {
    this.probe(['grab', rect.x, rect.y, rect.w, rect.h, this.file].map(String));
    return readFileSync(this.file);
  }

  async until(check, what) {
    for (let i = 0; i < 200; i++) {
      const value = check();
      if (value !== undefined) return value;
      await sleep(50);
    }
    throw new Error(`timed out waiting for ${what}`);
  }

  /** Where the drawn cursor covers the rectangle with the pointer at `at` (the pointer parked before). */
  async cursorMask(rect, at) {
    this.move(PARK);
    await sleep(150);
    const bare = this.grab(rect);
    this.move(at);
    await this.until(() => (this.grab(rect).equals(bare) ? undefined : true), 'the drawn cursor at the pointer');
    await sleep(100);
    return changeMask(pixelsOf(bare), pixelsOf(this.grab(rect)), rect);
  }

  /**
   * Draws `path` (one move every 8 ms) and reads `rect` `hold` ms after the
   * last move with the button held (live), then once the host has let the
   * trace go and the screen has settled (committed); as coverage.
   */
  async liveAndCommitted(path, rect, hold) {
    this.move(PARK);
    await sleep(150);
    this.probe(['path', 8, hold, this.file, rect.x, rect.y, rect.w, rect.h, ...path.flat()].map(String));
    this.move(PARK);
    const live = coverageOfRgb(readFileSync(this.file), rect);
    this.letGo++;
    await this.until(
      () => ((this.output().match(/finished traces let go/g) ?? []).length >= this.letGo ? true : undefined),
      'the trace let go',
    );
    let last = this.grab(rect);
    const settled = await this.until(() => {
      const again = this.grab(rect);
      const same = again.equals(last);
      last = again;
      return same ? again : undefined;
    }, 'a settled picture');
    return { live, committed: coverageOfRgb(settled, rect) };
  }
}

/**
 * How far along the path's last segment the ink reaches past the path's end
 * (negative: short of it), over inked pixels within the pen's half width of
 * that segment.
 */
function reachPastEnd(coverage, rect, path) {
  const [ax, ay] = path[path.length - 2];
  const [bx, by] = path[path.length - 1];
  const length = Math.hypot(bx - ax, by - ay);
  const [ux, uy] = [(bx - ax) / length, (by - ay) / length];
  let reach = -length;
  for (let k = 0; k < coverage.length; k++) {
    if (coverage[k] < 0.5) continue;
    const dx = rect.x + (k % rect.w) - bx;
    const dy = rect.y + Math.floor(k / rect.w) - by;
    const along = dx * ux + dy * uy;
    if (along >= -length && Math.abs(dy * ux - dx * uy) <= PEN_WIDTH / 2 + 1) reach = Math.max(reach, along);
  }
  return reach;
}

/** Whether the committed picture holds the stroke: its line covers a good share of its length by its width. */
function drawn(committed, path) {
  return committed.filter((v) => v > 0.5).length > strokeLength(path) * PEN_WIDTH * 0.3;
}

export async function penHandoverFigures(screen, clear) {
  const changed = [];
  for (const { name, path } of SHAPES) {
    const rect = bounds(path, PEN_WIDTH + 6);
    const mask = await screen.cursorMask(rect, path[path.length - 1]);
    const { live, committed } = await screen.liveAndCommitted(path, rect, 300);
    if (!drawn(committed, path)) throw new Error(`the ${name} stroke left no ink`);
    changed.push(`${name} ${changedPercent(live, committed, mask).toFixed(2)}`);
  }
  const worst = Math.max(...changed.map((c) => Number(c.split(' ').pop())));
  console.log(`handover_changed_pct: ${worst.toFixed(2)} % (worst of ${changed.join(', ')})`);

  const gaps = [];
  const rect = bounds(FAST, PEN_WIDTH + 6);
  // While the button is held the live ink's tip is the cursor: no drawn cursor covers its end.
  for (let i = 0; i < REST_RUNS; i++) {
    await clear();
    const { live, committed } = await screen.liveAndCommitted(FAST, rect, 50);
    if (!drawn(committed, FAST)) throw new Error('the fast stroke left no ink');
    gaps.push(Math.abs(reachPastEnd(committed, rect, FAST) - reachPastEnd(live, rect, FAST)));
  }
  console.log(`rest_gap_px: ${median(gaps).toFixed(1)} px (median of ${gaps.length}: ${gaps.map((g) => g.toFixed(0)).join(' ')})`);
}
