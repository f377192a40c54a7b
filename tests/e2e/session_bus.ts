// A private D-Bus session bus for one test, and the desktop portal stand-in
// (portal_stand_in.py) that serves the colour-scheme setting and screenshots on
// it, and the global shortcuts when asked.
import { spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { REPO } from './app';

/** Resolves with the first line the child prints that matches, or rejects when it ends first. */
function firstLine(child: ChildProcess, pattern: RegExp, what: string): Promise<RegExpExecArray> {
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error(`${what}: nothing within 10 s; ${out}${err}`)), 10_000);
    child.stderr!.on('data', (c: Buffer) => (err += c.toString()));
    child.stdout!.on('data', (c: Buffer) => {
      out += c.toString();
      const found = pattern.exec(out);
      if (!found) return;
      clearTimeout(timer);
      resolve(found);
    });
    child.on('exit', () => {
      clearTimeout(timer);
      reject(new Error(`${what} ended: ${out}${err}`));
    });
  });
}

async function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  await ended;
}

export class SessionBus {
  private constructor(
    readonly address: string,
    private readonly daemon: ChildProcess,
  ) {}

  static async start(): Promise<SessionBus> {
    const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const [, address] = await firstLine(daemon, /^(\S+)\n/m, 'dbus-daemon');
    return new SessionBus(address, daemon);
  }

  stop(): Promise<void> {
    return stop(this.daemon);
  }
}

/** How the stand-in answers Screenshot: the Response code (0 unless given) and the picture's uri, if any; or never. */
export interface ScreenshotAnswer {
  response?: number;
  uri?: string;
  silent?: boolean;
}

export class PortalStandIn {
  /** Everything the stand-in printed: "screenshot interactive=…" per Screenshot call, "bound …" per bind, "closed" per closed Request or session. */
  output = '';

  private constructor(private readonly child: ChildProcess) {
    child.stdout!.on('data', (c: Buffer) => (this.output += c.toString()));
  }

  /**
   * Serves `color-scheme` = value (0 no preference, 1 dark, 2 light) and screenshots on the bus;
   * with `globalShortcuts`, the GlobalShortcuts interface too.
   */
  static async start(
    bus: SessionBus,
    value: number,
    options: { readOne?: boolean; screenshot?: ScreenshotAnswer; globalShortcuts?: boolean } = {},
  ): Promise<PortalStandIn> {
    const args = [join(REPO, 'tests', 'e2e', 'portal_stand_in.py'), String(value)];
    if (options.readOne === false) args.push('--no-read-one');
    if (options.screenshot?.response !== undefined) args.push('--screenshot-response', String(options.screenshot.response));
    if (options.screenshot?.uri !== undefined) args.push('--screenshot-uri', options.screenshot.uri);
    if (options.screenshot?.silent) args.push('--screenshot-silent');
    if (options.globalShortcuts) args.push('--global-shortcuts');
    const child = spawn('/usr/bin/python3', args, {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    await firstLine(child, /^ready$/m, 'portal stand-in');
    return new PortalStandIn(child);
  }

  /** The "bound ..." lines so far: one per BindShortcuts, each the ids with their preferred triggers. */
  binds(): string[] {
    return this.output.split('\n').filter((line) => line.startsWith('bound '));
  }

  /** Sends Activated then Deactivated for a shortcut of the newest session. */
  activate(id: string): void {
    this.child.stdin!.write(`activate ${id}\n`);
  }

  /** The next BindShortcuts is answered as cancelled by the user. */
  refuseNextBind(): void {
    this.child.stdin!.write('refuse\n');
  }

  /** Takes a new value and announces it with SettingChanged. */
  set(value: number): void {
    this.child.stdin!.write(`set ${value}\n`);
  }

  stop(): Promise<void> {
    return stop(this.child);
  }
}
