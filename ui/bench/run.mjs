// UI benchmarks of the drawing engine, run in Debian's Chromium. Builds a small
// page around the engine, opens it at 1920 × 1080 and ratio 1, and prints one
// "name: value unit" line per figure.
import { createServer } from 'node:http';
import { readFile, rm } from 'node:fs/promises';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { launchChromium } from '../../tests/support/chromium.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const outDir = mkdtempSync(join(tmpdir(), 'quillet-bench-'));
const MIME = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript' };

await build({
  root: here,
  configFile: false,
  base: './',
  logLevel: 'warn',
  build: { outDir, emptyOutDir: true, target: 'chrome102', modulePreload: { polyfill: false } },
});

const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
  const file = join(outDir, path === '/' ? 'index.html' : path);
  try {
    const body = await readFile(file);
    // Cross-origin isolation gives performance.now() its fine resolution.
    res
      .writeHead(200, {
        'content-type': MIME[extname(file)] ?? 'application/octet-stream',
        'cross-origin-opener-policy': 'same-origin',
        'cross-origin-embedder-policy': 'require-corp',
      })
      .end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

const browser = await launchChromium();

const print = (name, value, unit) => console.log(`${name}: ${value} ${unit}`);
const round = (v, d = 3) => Number(v.toFixed(d));

try {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const open = async () => {
    await page.goto(url);
    await page.waitForFunction(() => window.quilletBench !== undefined);
  };

  await open();
  print('live_stroke_batch_ms@1000', round(await page.evaluate(() => window.quilletBench.liveStrokeBatch(60))), 'ms');
  print('outline_only_ms@1000', round(await page.evaluate(() => window.quilletBench.outlineOnly(300))), 'ms');

  await open();
  const frames = await page.evaluate(() => window.quilletBench.frameCosts(10, 10_000, 200));
  print('frame_ms@10', round(frames.small), 'ms');
  print('frame_ms@10k', round(frames.large), 'ms');
  print('frame_ms_ratio_10k_vs_10', round(frames.large / frames.small), 'ratio');

  for (const [kind, suffix] of [['handwriting', ''], ['squiggle', '_squiggles']]) {
    await open();
    const hits = await page.evaluate((k) => window.quilletBench.hitTests(10_000, 2000, k), kind);
    print(`hit_test_us@10k${suffix}`, round(hits.indexedUs), 'us');
    print(`hit_test_scan_us@10k${suffix}`, round(hits.scanUs), 'us');
    print(`hit_test_speedup_vs_scan${suffix}`, round(hits.scanUs / hits.indexedUs, 1), 'x');
  }

  await open();
  const sample = await page.evaluate(() => window.quilletBench.objectEraseSample(10_000, 400, 8));
  print('object_erase_sample_us@10k', round(sample.us, 2), 'us');
  print('object_erase_frame_ms@10k', round(sample.frameMs, 2), 'ms');

  await open();
  const idleFrame = await page.evaluate(() => window.quilletBench.idleFrameInterval(120));
  print('idle_frame_ms', round(idleFrame, 2), 'ms');

  await open();
  const commit = await page.evaluate(() => window.quilletBench.strokeEraseCommit(10_000, 6));
  print('stroke_erase_commit_ms@10k', round(commit.ms, 2), 'ms');
  print('stroke_erase_cut_actions@10k', commit.cut, 'actions');
  print('stroke_erase_commit_frames', round(commit.ms / idleFrame, 2), 'frames');

  await open();
  const drag = await page.evaluate(() => window.quilletBench.dragFrames(1000, 200));
  print('drag_frame_ms@1000', round(drag.drag), 'ms');
  print('idle_frame_ms@1000', round(drag.idle), 'ms');
  print('drag_frame_ratio@1000', round(drag.drag / drag.idle), 'ratio');

  await open();
  const cdp = await context.newCDPSession(page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  await page.evaluate(() => window.quilletBench.heapSetup());
  // A small draw-and-reset first, so that compiled code is not counted as growth.
  await page.evaluate(() => {
    window.quilletBench.heapDraw(50);
    window.quilletBench.heapReset();
  });
  const before = await heap();
  await page.evaluate(() => window.quilletBench.heapDraw(5000));
  const drawn = await heap();
  await page.evaluate(() => window.quilletBench.heapReset());
  const after = await heap();
  print('heap_mb_with_5000_strokes', round(drawn / 2 ** 20, 2), 'MB');
  print('heap_growth_pct_after_reset', round(((after - before) / before) * 100, 2), '%');
} finally {
  await browser.close();
  server.close();
  await rm(outDir, { recursive: true, force: true });
}
