import { describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { OVERLAY_READY, configFolder, homeWithConfig, logFolder, startApp } from './app';

function today(): string {
  const d = new Date();
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

describe('start-up and shutdown', () => {
  it('logs, loads defaults, serves the overlay view and exits 0 on SIGINT', async () => {
    const app = startApp();
    await app.waitFor(OVERLAY_READY);

    const logDir = logFolder(app.home);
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
    expect(await app.endedWithin(5000)).toEqual({ code: 0, signal: null });
    // Nothing is written to config.json until a setting changes.
    expect(existsSync(join(configFolder(app.home), 'config.json'))).toBe(false);
  });

  it('colours the terminal unless NO_COLOR is set, never the file', async () => {
    const app = startApp({ env: { NO_COLOR: undefined } });
    await app.waitFor(OVERLAY_READY);
    expect(app.output).toContain('\u001b[');
    const logDir = logFolder(app.home);
    expect(readFileSync(join(logDir, readdirSync(logDir)[0]), 'utf8')).not.toContain('\u001b[');
  });

  it("shows Quillet's own lines on the terminal and logs the toolkit's chatter at debug", async () => {
    const quiet = startApp({ env: { SPDLOG_LEVEL: 'info' } });
    await quiet.waitFor('Registered toggle_penetration shortcut');
    await new Promise((r) => setTimeout(r, 2000)); // the overlay view loads meanwhile
    expect(quiet.output.split('\n')[0]).toMatch(/^\[[-\d :.]+\] \[quillet\] \[info\] Diagnostic log directory: /);
    expect(quiet.output).not.toContain('qt.webenginecontext');
    expect(quiet.output).not.toContain('XDG_RUNTIME_DIR');
    await quiet.dispose();

    const app = startApp();
    await app.waitFor(OVERLAY_READY);
    expect(app.output).toMatch(/\[debug\] qt\.webenginecontext: /);
    // Logging runs before the web engine and the windows are built, so what they report reaches the file too.
    const logDir = logFolder(app.home);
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
    const { home, file } = homeWithConfig(make);
    const before = statSync(file).isFile() ? readFileSync(file, 'utf8') : null;
    const app = startApp({ home });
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
    const app = startApp({ env });
    const ended = await app.exit;
    expect(ended.code === 0 && ended.signal === null).toBe(false);
    expect(app.output).toContain(message);
  });
});
