// Ending the app: a quit signal at any moment, with view commands running or
// while it is still starting, ends it cleanly with exit code 0.
import { existsSync, readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { describe, expect, it } from 'vitest';
import { EXECUTABLE, configFolder, startApp } from './app';
import { startWithBridge } from './host_bridge';
import { XDisplay, eventually } from './x11';

const x = new XDisplay();

// Commands whose work spans the event loop, the screen and the config file.
const IN_FLIGHT = ['copy_screen', 'save_general_field', 'get_overlay_pointer_position'];

describe('a quit signal while commands run', () => {
  it('exits 0 within 5 s, with the config file whole, 20 times over', async () => {
    const outcomes: string[] = [];
    for (let run = 0; run < 20; run++) {
      const signal: NodeJS.Signals = run % 2 === 0 ? 'SIGTERM' : 'SIGINT';
      const { app, bridge } = await startWithBridge();
      const config = await bridge.invoke('get_config');
      if (!config.ok) throw new Error(config.error);
      const general = JSON.stringify((config.value as { general: unknown }).general);
      // Saving the stored theme again: a whole file holds the record as it was read.
      const theme = (config.value as { general: { theme: string } }).general.theme;
      // Drawing: the cursor is held on the monitor until the app lets it go.
      x.key('ctrl+shift+d');
      await eventually(async () => ((await bridge.events('overlay-mode-changed')).length > 0 ? true : undefined), 'drawing mode');
      // 100 calls issued at once, none awaited: most are queued or running when the signal comes.
      await bridge.session.evaluate(`(() => {
        const names = ${JSON.stringify(IN_FLIGHT)};
        for (let i = 0; i < 100; i++) {
          const name = names[i % names.length];
          window.__e2e.invoke(name, name === 'save_general_field' ? { key: 'theme', value: ${JSON.stringify(theme)} } : {});
        }
        return true;
      })()`);
      await new Promise((r) => setTimeout(r, 30 + (run % 5) * 40));
      app.child.kill(signal);
      const ended = await app.endedWithin(5000);
      const configDir = configFolder(app.home);
      // The writers' lock file may stay; no temporary file may.
      const files = existsSync(configDir) ? readdirSync(configDir).filter((f) => f !== 'config.json.lock') : [];
      // Saved or not, the file is never left half-written.
      const saved = files.includes('config.json') ? readFileSync(join(configDir, 'config.json'), 'utf8') : undefined;
      const whole = saved === undefined || isDeepStrictEqual(JSON.parse(saved).general, JSON.parse(general));
      outcomes.push(`${signal} ${JSON.stringify(ended)} config ${whole ? 'whole' : `damaged: ${saved}`} files ${files.join(',')}`);
      bridge.close();
      await app.dispose();
    }
    const expected = Array.from({ length: 20 }, (_, run) => {
      const signal = run % 2 === 0 ? 'SIGTERM' : 'SIGINT';
      return expect.stringMatching(new RegExp(`^${signal} \\{"code":0,"signal":null\\} config whole files (config\\.json)?$`));
    });
    expect(outcomes).toEqual(expected);
  }, 400_000);
});

/**
 * Resolves once the process holds a socket: its display connection, made
 * while Qt starts, so the program has been loaded and main() is running.
 * (Before that the dynamic loader is still at work and no program can catch a signal.)
 */
async function pastLoading(pid: number): Promise<void> {
  const deadline = Date.now() + 15_000;
  for (;;) {
    try {
      // Standard output and error are sockets too (the test's pipes): look past them.
      const fds = readdirSync(`/proc/${pid}/fd`).filter((fd) => Number(fd) > 2);
      if (fds.some((fd) => readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith('socket:'))) return;
    } catch {
      // a descriptor closed while being looked at
    }
    if (Date.now() > deadline) throw new Error(`process ${pid} made no display connection`);
    await new Promise((r) => setTimeout(r, 2));
  }
}

describe('a quit signal during start-up', () => {
  it('ends the app with exit code 0 however early it comes', async () => {
    const outcomes: string[] = [];
    for (let run = 0; run < 16; run++) {
      const delay = run * 50; // 0 to 750 ms into start-up
      const signal: NodeJS.Signals = run % 2 === 0 ? 'SIGTERM' : 'SIGINT';
      const app = startApp();
      await pastLoading(app.child.pid!);
      await new Promise((r) => setTimeout(r, delay));
      app.child.kill(signal);
      outcomes.push(`${signal} after ${delay} ms: ${JSON.stringify(await app.endedWithin(15_000))}`);
      await app.dispose();
    }
    expect(outcomes).toEqual(outcomes.map((o) => o.replace(/: .*$/, ': {"code":0,"signal":null}')));
  }, 400_000);
});

describe('quit signals that cannot be caught', () => {
  it('stop start-up with a fatal message', async () => {
    // Too few file descriptors left for the signal pipe once the program is loaded.
    const app = startApp({ executable: 'sh', args: ['-c', `ulimit -n 4; exec "${EXECUTABLE}"`] });
    const { code } = await app.exit;
    expect(app.output).toContain('Critical system error while waiting for Ctrl-C');
    expect(code).toBe(1);
  });
});
