// One Quillet per user: a later launch toggles drawing in the running copy and
// ends; a hung copy of the same executable is replaced, any other is left alone.
// Each test's copies share a home of the test's own (the lock lives under it).
import { chmodSync, copyFileSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { EXECUTABLE, OVERLAY_READY, freshFolder, startApp } from './app';
import { startWithBridge } from './host_bridge';

const EXITED_CLEANLY = { code: 0, signal: null };

describe('single instance', () => {
  it('a later launch toggles drawing in the running copy and ends at once with code 0', async () => {
    const { app, bridge } = await startWithBridge();
    const second = startApp({ home: app.home, args: ['--from-test'] });
    expect(await second.endedWithin(5000)).toEqual(EXITED_CLEANLY);
    await bridge.waitForModes(['drawing']);
    expect(second.output).not.toContain('Starting Quillet');
    await app.waitFor(/Second launch request: .*\|.*quillet\|--from-test/);

    const third = startApp({ home: app.home });
    expect(await third.endedWithin(5000)).toEqual(EXITED_CLEANLY);
    await bridge.waitForModes(['drawing', 'hidden']);
  });

  it('launches in quick succession each toggle once, and only the first copy runs', async () => {
    const { app, bridge } = await startWithBridge();
    const launches = Array.from({ length: 10 }, () => startApp({ home: app.home }));
    expect(await Promise.all(launches.map((l) => l.endedWithin(15_000)))).toEqual(launches.map(() => EXITED_CLEANLY));
    await bridge.waitForModes(Array.from({ length: 10 }, (_, i) => (i % 2 === 0 ? 'drawing' : 'hidden')));
    expect((app.output.match(/Second launch request: /g) ?? []).length).toBe(10);
  });

  it('replaces a stopped copy of the same executable after about five seconds', async () => {
    const first = startApp();
    await first.waitFor(OVERLAY_READY);
    first.signal('SIGSTOP');
    const started = Date.now();
    const { app: second, bridge } = await startWithBridge({ home: first.home });
    expect(Date.now() - started).toBeGreaterThanOrEqual(5000);
    expect(await first.endedWithin(1000)).toEqual({ code: null, signal: 'SIGKILL' });
    expect(second.output).toContain('single-instance: primary did not respond within 5000ms; taking over');
    expect(second.output).toContain(`single-instance: terminating hung primary pid ${first.child.pid}`);

    // The new copy is the primary now: a later launch reaches it.
    const later = startApp({ home: first.home });
    expect(await later.endedWithin(5000)).toEqual(EXITED_CLEANLY);
    await bridge.waitForModes(['drawing']);
  });

  it('never ends a stopped copy started from another folder; the new launch gives up after its wait', async () => {
    const install = freshFolder('quillet-copy-');
    const copy = join(install, 'quillet');
    copyFileSync(EXECUTABLE, copy);
    chmodSync(copy, 0o755);
    const first = startApp({ executable: copy });
    await first.waitFor(OVERLAY_READY);
    first.signal('SIGSTOP');
    try {
      const second = startApp({ home: first.home });
      expect(await second.endedWithin(25_000)).toEqual(EXITED_CLEANLY);
      expect(second.output).toContain(
        `single-instance: refusing to terminate pid ${first.child.pid} (${realpathSync(copy)} != ${realpathSync(EXECUTABLE)})`,
      );
      expect(second.output).toContain('single-instance: could not acquire mutex after takeover attempt (timed out); exiting');
      expect(await first.endedWithin(100)).toBe('still running');
    } finally {
      first.signal('SIGCONT');
    }
  }, 90_000);

  it('after the primary was killed the next launch is the primary at once', async () => {
    const first = startApp();
    await first.waitFor(OVERLAY_READY);
    first.signal('SIGKILL');
    await first.exit;
    const { app: second } = await startWithBridge({ home: first.home });
    expect(second.output).not.toContain('single-instance:');
  });
});
