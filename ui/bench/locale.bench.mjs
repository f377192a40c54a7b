// Language switch between windows, in Debian's Chromium: two overlay views of
// the built page share one web storage; one writes the stored locale and the
// time until the other has re-rendered its text (the text box's hint) with the
// new language is taken, beside an idle frame of the same page. Prints
// "name: value unit" lines.
import { createServer } from 'node:http';
import { mkdtempSync } from 'node:fs';
import { readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { launchChromium } from '../../tests/support/chromium.mjs';

/** Switches measured (alternating the two locales), and idle frames measured. */
const SWITCHES = 20;
const IDLE_FRAMES = 120;
const HINTS = { 'zh-CN': '输入文字...', en: 'Type here...' };

const outDir = mkdtempSync(join(tmpdir(), 'quillet-locale-bench-'));
await build({
  configFile: fileURLToPath(new URL('../vite.config.ts', import.meta.url)),
  logLevel: 'warn',
  build: { outDir, emptyOutDir: true },
});
const MIME = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };
const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
  try {
    const body = await readFile(join(outDir, path === '/' ? 'index.html' : path));
    res.writeHead(200, { 'content-type': MIME[extname(path)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

/** A host that answers every command with null (the configuration with an empty record) and can send events. */
function fakeHost() {
  const handlers = new Map();
  window.__benchDeliver = (event, payload) => {
    for (const h of handlers.get(event) ?? []) h(payload);
  };
  window.__quilletFakeHost = {
    invoke: (command) => Promise.resolve(command === 'get_config' ? { shortcuts: {}, general: {} } : null),
    listen(event, handler) {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event).add(handler);
      return () => handlers.get(event).delete(handler);
    },
    emit() {},
  };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, locale: 'en-US' });
  await context.addInitScript(fakeHost);
  const [writer, reader] = [await context.newPage(), await context.newPage()];
  for (const page of [writer, reader]) {
    await page.goto(url);
    await page.waitForFunction(() => window.__quilletOverlay !== undefined);
  }
  // The reader shows a text box, whose hint is a catalogue text.
  await reader.evaluate(() => window.__benchDeliver('overlay-mode-changed', 'drawing'));
  await reader.waitForFunction(() => window.__quilletOverlay.layout.ready === true);
  await reader.evaluate(() => {
    window.__quilletOverlay.engine.currentTool = 'text';
  });
  await reader.mouse.dblclick(300, 300);
  await reader.waitForSelector('.text-box');

  const hint = () =>
    reader.evaluate(() => {
      const area = document.querySelector('.text-box');
      return area.placeholder || document.querySelector('.text-box-hint')?.textContent;
    });
  if ((await hint()) !== HINTS.en) throw new Error(`unexpected hint ${await hint()}`);

  const switches = [];
  for (let i = 0; i < SWITCHES; i++) {
    const next = i % 2 === 0 ? 'zh-CN' : 'en';
    // The reader notes the first animation frame after its hint shows the new text.
    const shown = reader.evaluate(
      (text) =>
        new Promise((resolve) => {
          const read = () => document.querySelector('.text-box').placeholder || document.querySelector('.text-box-hint')?.textContent;
          const observer = new MutationObserver(() => {
            if (read() !== text) return;
            observer.disconnect();
            requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()));
          });
          observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        }),
      HINTS[next],
    );
    const written = await writer.evaluate((code) => {
      const at = performance.timeOrigin + performance.now();
      localStorage.setItem('quillet-locale', code);
      return at;
    }, next);
    switches.push((await shown) - written);
  }

  const frameMs = await reader.evaluate(
    (n) =>
      new Promise((resolve) => {
        const stamps = [];
        const tick = (t) => {
          stamps.push(t);
          if (stamps.length > n) resolve(stamps.slice(1).map((s, i) => s - stamps[i]));
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    IDLE_FRAMES,
  );
  const switchMs = median(switches);
  const frame = median(frameMs);
  console.log(`locale_switch_ms: ${switchMs.toFixed(2)} ms`);
  console.log(`frame_ms: ${frame.toFixed(2)} ms`);
  console.log(`locale_switch_frames: ${(switchMs / frame).toFixed(2)} frames`);
} finally {
  await browser.close();
  server.close();
  await rm(outDir, { recursive: true, force: true });
}
