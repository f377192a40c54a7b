// One Quillet per user: a later launch toggles drawing in the running copy and
// ends; a hung copy of the same executable is replaced, any other is left alone.
// Each test's copies share a home of the test's own (the lock lives under it).
import { execFileSync, spawn } from 'node:child_process';
import {
  chmodSync,
  chownSync,
  copyFileSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  realpathSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { createConnection } from 'node:net';
import { join } from 'node:path';
import { describe, expect, it, onTestFinished } from 'vitest';
import { EXECUTABLE, OVERLAY_READY, freshFolder, logFolder, startApp } from './app';
import { startWithBridge } from './host_bridge';

const EXITED_CLEANLY = { code: 0, signal: null };

/** The folder of the lock and the socket when no runtime folder is set. */
const instanceFolder = (home: string) => join(home, '.local', 'state', 'com.quillet.app', 'instance');

/** Sends `bytes` to the primary's socket as a raw request and resolves with its answer ('' for none). */
function rawRequest(home: string, bytes: Buffer): Promise<string> {
  return new Promise((resolve, reject) => {
    const socket = createConnection(join(instanceFolder(home), 'com.quillet.app-siw'));
    let answer = '';
    socket.on('data', (chunk) => (answer += chunk.toString()));
    socket.on('error', reject);
    socket.on('close', () => resolve(answer));
    socket.end(bytes);
  });
}

const STRANGER = 'quillet-stranger';
const asRoot = process.getuid?.() === 0;

/** The uid and gid of a user of its own, made for these tests (as root only) and removed after them. */
function strangerUser(): { uid: number; gid: number } {
  let made = false;
  try {
    execFileSync('id', ['-u', STRANGER], { stdio: 'ignore' });
  } catch {
    execFileSync('useradd', ['--system', '--no-create-home', '--shell', '/usr/sbin/nologin', STRANGER]);
    made = true;
  }
  if (made) onTestFinished(() => void execFileSync('userdel', [STRANGER]));
  const id = (flag: string) => Number(execFileSync('id', [flag, STRANGER]).toString().trim());
  return { uid: id('-u'), gid: id('-g') };
}

/** A runtime folder whose Quillet folder anyone may write into, as one left open once. */
function openRuntimeFolder(): { runtime: string; folder: string } {
  const runtime = freshFolder('quillet-runtime-');
  chmodSync(runtime, 0o755);
  const folder = join(runtime, 'com.quillet.app');
  mkdirSync(folder);
  chmodSync(folder, 0o777);
  return { runtime, folder };
}

describe('single instance', () => {
  it('a later launch toggles drawing in the running copy and ends at once with code 0', async () => {
    const { app, bridge } = await startWithBridge();
    const second = startApp({ home: app.home, argv0: 'quillet-from-test' });
    expect(await second.endedWithin(5000)).toEqual(EXITED_CLEANLY);
    await bridge.waitForModes(['drawing']);
    expect(second.output).not.toContain('Starting Quillet');
    await app.waitFor(/Second launch request: .*\|quillet-from-test\n/);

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

  it('a launch whose request is longer than a request may be is refused at once; the primary lives on and answers', async () => {
    const { app, bridge } = await startWithBridge();
    const long = startApp({ home: app.home, argv0: 'x'.repeat(70_000) });
    expect(await long.endedWithin(15_000)).toEqual(EXITED_CLEANLY);
    expect(long.output).toMatch(/single-instance: primary refused the request \(\d+ bytes\); exiting/);
    expect(long.output).not.toContain('did not respond');
    expect(long.output).not.toContain('terminating hung primary');
    expect(await app.endedWithin(100)).toBe('still running');
    await app.waitFor('single-instance: refused a request of more than 65536 bytes');

    // Raw requests at the limit and one past it: each gets its answer.
    expect(await rawRequest(app.home, Buffer.alloc(65_536, 'y'))).toBe('1');
    expect(await rawRequest(app.home, Buffer.alloc(65_537, 'y'))).toBe('0');

    const later = startApp({ home: app.home });
    expect(await later.endedWithin(15_000)).toEqual(EXITED_CLEANLY);
    await bridge.waitForModes(['drawing', 'hidden']);
  });

  it('control characters in a request are written out, so they forge no log line', async () => {
    const { app, bridge } = await startWithBridge();
    const second = startApp({ home: app.home, argv0: '\x1b[2J\nforged' });
    expect(await second.endedWithin(15_000)).toEqual(EXITED_CLEANLY);
    await bridge.waitForModes(['drawing']);
    await app.waitFor('\\x1b[2J\\nforged');
    const file = readdirSync(logFolder(app.home)).find((name) => name.startsWith('quillet.log.'));
    for (const text of [app.output, readFileSync(join(logFolder(app.home), file!), 'utf8')]) {
      expect(text).not.toContain('\x1b');
      for (const line of text.split('\n').filter((l) => l.includes('forged'))) expect(line).toContain('Second launch request: ');
    }
  });

  it('symbolic links planted at the lock and the socket are replaced, and a later launch still forwards', async () => {
    const home = freshFolder('quillet-home-');
    const folder = instanceFolder(home);
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    const elsewhere = freshFolder('quillet-elsewhere-');
    writeFileSync(join(elsewhere, 'target'), 'keep');
    symlinkSync(join(elsewhere, 'target'), join(folder, 'com.quillet.app-sim'));
    symlinkSync(join(elsewhere, 'socket'), join(folder, 'com.quillet.app-siw'));

    const { app, bridge } = await startWithBridge({ home });
    expect(app.output).not.toContain('CreateMutexW');
    const second = startApp({ home });
    expect(await second.endedWithin(15_000)).toEqual(EXITED_CLEANLY);
    expect(second.output).not.toContain('Starting Quillet');
    await bridge.waitForModes(['drawing']);
    expect(readFileSync(join(elsewhere, 'target'), 'utf8')).toBe('keep');
  });

  it.skipIf(!asRoot)(
    '(as root only: it makes a second user) a lock and a socket planted by another user are not trusted: nothing is sent, no one is ended',
    async () => {
      const stranger = strangerUser();
      const decoy = startApp();
      await decoy.waitFor(OVERLAY_READY);
      const { runtime, folder } = openRuntimeFolder();
      // The stranger holds its lock naming the decoy's pid, and listens on the socket without ever answering.
      const plant = [
        'import fcntl, os, socket, sys',
        'folder, pid = sys.argv[1], sys.argv[2]',
        'lock = os.open(os.path.join(folder, "com.quillet.app-sim"), os.O_RDWR | os.O_CREAT, 0o666)',
        'fcntl.flock(lock, fcntl.LOCK_EX)',
        'os.write(lock, (pid + "\\n").encode())',
        'server = socket.socket(socket.AF_UNIX)',
        'server.bind(os.path.join(folder, "com.quillet.app-siw"))',
        'server.listen(8)',
        'print("planted", flush=True)',
        'while True:',
        '    conn, _ = server.accept()',
        '    print("received", len(conn.recv(1 << 20)), flush=True)',
      ].join('\n');
      const planter = spawn('/usr/bin/python3', ['-c', plant, folder, String(decoy.child.pid)], {
        uid: stranger.uid,
        gid: stranger.gid,
        stdio: ['ignore', 'pipe', 'inherit'],
      });
      onTestFinished(() => void planter.kill('SIGKILL'));
      let heard = '';
      await new Promise<void>((resolve) =>
        planter.stdout!.on('data', (chunk) => {
          heard += chunk.toString();
          if (heard.includes('planted')) resolve();
        }),
      );

      const { app } = await startWithBridge({ env: { XDG_RUNTIME_DIR: runtime } });
      expect(app.output).toContain('single-instance: removing');
      expect(app.output).not.toContain('terminating hung primary');
      expect(app.output).not.toContain('CreateMutexW');
      expect(await decoy.endedWithin(100)).toBe('still running');
      expect(heard).not.toContain('received');
    },
  );

  it.skipIf(!asRoot)(
    '(as root only: it makes a second user) a runtime folder owned by another user is passed over: a later launch still forwards',
    async () => {
      const stranger = strangerUser();
      const { runtime, folder } = openRuntimeFolder();
      chmodSync(folder, 0o700);
      chownSync(folder, stranger.uid, stranger.gid);

      const env = { XDG_RUNTIME_DIR: runtime };
      const { app, bridge } = await startWithBridge({ env });
      expect(app.output).toContain('single-instance: cannot keep the lock in');
      expect(app.output).not.toContain('CreateMutexW');
      const second = startApp({ home: app.home, env });
      expect(await second.endedWithin(15_000)).toEqual(EXITED_CLEANLY);
      expect(second.output).not.toContain('Starting Quillet');
      await bridge.waitForModes(['drawing']);
    },
  );
});
