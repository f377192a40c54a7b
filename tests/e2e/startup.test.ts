import { afterEach, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { OVERLAY_READY, startApp, type RunningApp } from './app';

let app: RunningApp | undefined;
afterEach(async () => {
  await app?.dispose();
  app = undefined;
});

function today(): string {
  const d = new Date();
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

describe('start-up and shutdown', () => {
  it('logs, loads defaults, serves the overlay view and exits 0 on SIGINT', async () => {
    app = startApp();
    await app.waitFor(OVERLAY_READY);

    const logDir = join(app.home, '.local', 'state', 'com.quillet.app', 'logs');
    expect(readdirSync(logDir)).toEqual([`quillet.log.${today()}`]);
    // The writer thread flushes the file just after the terminal line appears.
    const logFile = join(logDir, `quillet.log.${today()}`);
    await expect.poll(() => readFileSync(logFile, 'utf8'), { timeout: 5000 }).toContain(OVERLAY_READY);
    const log = readFileSync(logFile, 'utf8');
    expect(log).toContain(`Diagnostic log directory: ${logDir}`);
    expect(log).toContain('Starting Quillet');
    expect(log).toContain('No config file found, using defaults');
    expect(log).toContain(OVERLAY_READY);
    expect(log).not.toContain('\u001b[');

    app.child.kill('SIGINT');
    const ended = await Promise.race([app.exit, new Promise((r) => setTimeout(() => r('timeout'), 5000))]);
    expect(ended).toEqual({ code: 0, signal: null });
    // Nothing is written to config.json until a setting changes.
    expect(existsSync(join(app.home, '.config', 'com.quillet.app', 'config.json'))).toBe(false);
  });

  it('colours the terminal unless NO_COLOR is set, never the file', async () => {
    app = startApp({ env: { NO_COLOR: undefined } });
    await app.waitFor(OVERLAY_READY);
    expect(app.output).toContain('\u001b[');
    const logDir = join(app.home, '.local', 'state', 'com.quillet.app', 'logs');
    expect(readFileSync(join(logDir, readdirSync(logDir)[0]), 'utf8')).not.toContain('\u001b[');
  });

  it("shows Quillet's own lines on the terminal and logs the toolkit's chatter at debug", async () => {
    app = startApp({ env: { SPDLOG_LEVEL: 'info' } });
    await app.waitFor('Registered toggle_penetration shortcut');
    await new Promise((r) => setTimeout(r, 2000)); // the overlay view loads meanwhile
    expect(app.output.split('\n')[0]).toMatch(/^\[[-\d :.]+\] \[quillet\] \[info\] Diagnostic log directory: /);
    expect(app.output).not.toContain('qt.webenginecontext');
    expect(app.output).not.toContain('XDG_RUNTIME_DIR');
    await app.dispose();

    app = startApp();
    await app.waitFor(OVERLAY_READY);
    expect(app.output).toMatch(/\[debug\] qt\.webenginecontext: /);
    // Logging runs before the web engine and the windows are built, so what they report reaches the file too.
    const logDir = join(app.home, '.local', 'state', 'com.quillet.app', 'logs');
    await expect
      .poll(() => readFileSync(join(logDir, `quillet.log.${today()}`), 'utf8'), { timeout: 5000 })
      .toMatch(/\[debug\] qt\.webenginecontext: /);
  });

  const corrupted = '{"shortcuts": {"toggleDrawing": "A", "clearDrawing": "B"}, "general": {"theme": "blue"}}';
  it.each([
    ['a corrupted file', (p: string) => writeFileSync(p, corrupted), 'Config file corrupted ({}), using defaults: unknown variant `blue`'],
    ['a folder in its place', (p: string) => mkdirSync(p), 'Config file unreadable ({}), using defaults: Is a directory (os error 21)'],
    [
      'a file over the size limit',
      (p: string) => writeFileSync(p, ' '.repeat(1 << 20) + '{}'),
      'Config file unreadable ({}), using defaults: the file has 1048578 bytes, more than the limit of 1048576 bytes',
    ],
  ])('reports %s, runs on defaults and leaves it as it is', async (_name, make, message) => {
    const home = mkdtempSync(join(tmpdir(), 'quillet-home-'));
    const dir = join(home, '.config', 'com.quillet.app');
    mkdirSync(dir, { recursive: true });
    const file = join(dir, 'config.json');
    make(file);
    const before = statSync(file).isFile() ? readFileSync(file, 'utf8') : null;
    app = startApp({ home });
    await app.waitFor(OVERLAY_READY);
    expect(app.output).toContain(message.replace('{}', file));
    if (before === null) expect(statSync(file).isDirectory()).toBe(true);
    else expect(readFileSync(file, 'utf8')).toBe(before);
  });
});

describe('fatal start-up failures', () => {
  it.each([
    ['no configuration folder', { HOME: undefined }, 'failed to get config dir'],
    ['no display', { DISPLAY: ':999' }, 'error while running Quillet'],
  ])('%s ends the process with its message', async (_name, env, message) => {
    app = startApp({ env });
    const ended = await app.exit;
    expect(ended.code === 0 && ended.signal === null).toBe(false);
    expect(app.output).toContain(message);
  });
});
