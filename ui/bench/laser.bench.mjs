// Laser benchmark, run in Debian's Chromium: the cost of one frame of a
// 300-point fading trail (outline, fill, edge stroke and the raster work they
// cause) on a 1920 × 1080 canvas, and of the calls that hand the same trail
// to the host's live-shapes layer: a move's (the picture now and ahead) and a
// release's (the whole fade), time to build and serialise each and its size.
// Prints "name: value unit" lines.
import { fileURLToPath } from 'node:url';
import { bundleForPage } from '../../tests/support/bundle.mjs';
import { launchChromium } from '../../tests/support/chromium.mjs';

const laserModule = fileURLToPath(new URL('../src/overlay/engine/laser.ts', import.meta.url));
const liveLaserModule = fileURLToPath(new URL('../src/overlay/liveLaser.ts', import.meta.url));
/** Points in the trail; one every 4 ms spans the whole 1.2 s fade. */
const POINTS = 300;
const POINT_SPACING_MS = 4;
/** Frames drawn before measuring, and the measured batches of frames. */
const WARMUP_FRAMES = 200;
const BATCHES = 40;
const FRAMES_PER_BATCH = 50;

// The page's script: the laser module and a frame loop over one trail.
const entry = `
import { drawLaserTrail } from ${JSON.stringify(laserModule)};
import { LiveLaser } from ${JSON.stringify(liveLaserModule)};

/** A laser trail of \`points\` samples along a sine wave, \`spacing\` ms apart, the last at \`now\`. */
const sineTrail = (points, spacing, now) => ({
  color: '#FF3B30',
  lineWidth: 8,
  points: Array.from({ length: points }, (_, i) => ({
    x: 300 + i * 4,
    y: 540 + Math.sin(i / 12) * 200,
    t: now - (points - 1 - i) * spacing,
  })),
});

/** Median time (ms) and size (kB, as JSON) of the call LiveLaser sends for one laser change, \`moving\` or left to fade. */
window.runLiveLaserBench = (points, spacing, moving, runs) => {
  const now = 100000;
  const trail = sineTrail(points, spacing, now);
  let size = 0;
  const live = new LiveLaser({
    trails: () => (moving ? { fading: [], active: trail } : { fading: [trail], active: null }),
    now: () => now,
    timers: { setTimeout: () => 0, clearTimeout: () => {} },
    drawLaser: () => {},
    // What the bridge does with a call's arguments.
    link: { available: true, show: (p) => (size = JSON.stringify(p).length) },
  });
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    live.changed(moving);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { ms: times[times.length >> 1], kb: size / 1024 };
};

window.runLaserBench = (points, spacing, warmup, batches, perBatch) => {
  const canvas = document.createElement('canvas');
  canvas.width = 1920;
  canvas.height = 1080;
  document.body.appendChild(canvas);
  const ctx = canvas.getContext('2d', { alpha: true, desynchronized: true });
  const now = 100000;
  const trail = sineTrail(points, spacing, now);
  const frame = () => {
    ctx.clearRect(250, 300, 1300, 480);
    drawLaserTrail(ctx, trail, now, false);
    // Reading a pixel makes the canvas finish the drawing queued on it.
    ctx.getImageData(0, 0, 1, 1);
  };
  for (let i = 0; i < warmup; i++) frame();
  const perFrame = [];
  for (let b = 0; b < batches; b++) {
    const start = performance.now();
    for (let i = 0; i < perBatch; i++) frame();
    perFrame.push((performance.now() - start) / perBatch);
  }
  perFrame.sort((a, b) => a - b);
  return perFrame[perFrame.length >> 1];
};
`;

const code = await bundleForPage(entry);
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 });
  await page.setContent('<!doctype html><body style="margin:0"></body>');
  await page.addScriptTag({ type: 'module', content: code });
  await page.waitForFunction(() => typeof window.runLaserBench === 'function');
  const ms = await page.evaluate(
    ([p, s, w, b, f]) => window.runLaserBench(p, s, w, b, f),
    [POINTS, POINT_SPACING_MS, WARMUP_FRAMES, BATCHES, FRAMES_PER_BATCH],
  );
  console.log(`laser_frame_ms@300: ${ms.toFixed(3)} ms`);
  for (const [name, moving, runs] of [
    ['move', true, 200],
    ['fade', false, 40],
  ]) {
    const call = await page.evaluate(([p, s, m, r]) => window.runLiveLaserBench(p, s, m, r), [POINTS, POINT_SPACING_MS, moving, runs]);
    console.log(`laser_${name}_call_ms@300: ${call.ms.toFixed(3)} ms`);
    console.log(`laser_${name}_call_kb@300: ${call.kb.toFixed(1)} kB`);
  }
} finally {
  await browser.close();
}
