// A real Wayland desktop for one test file: sway on its headless backend with
// one output and XWayland, a pointer and a keyboard it takes for the seat's
// own (wayland_input.py), foot as the Wayland-native window, and grim for
// what the output shows. sway refuses to run as root: as root it runs as the
// unprivileged user scripts/bootstrap creates, and lets root's X clients
// (Quillet, xwininfo) onto its XWayland.
import { execFileSync, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { REPO } from './app';
import { Screenshot, eventually } from './x11';

/** The user sway runs as when the tests run as root. */
export const SWAY_USER = 'quillet-test';
const PROGRAMS = ['sway', 'swaymsg', 'Xwayland', 'foot', 'grim', 'xhost'];

function onPath(program: string): boolean {
  return (process.env.PATH ?? '/usr/bin:/bin').split(':').some((dir) => existsSync(join(dir, program)));
}

function userIds(name: string): { uid: number; gid: number } | undefined {
  const found = spawnSync('id', ['-u', name]);
  if (found.status !== 0) return undefined;
  return { uid: Number(found.stdout.toString()), gid: Number(spawnSync('id', ['-g', name]).stdout.toString()) };
}

/** Why sway cannot run here, or undefined when it can. */
export function swayUnavailable(): string | undefined {
  const missing = PROGRAMS.filter((p) => !onPath(p));
  if (missing.length > 0) return `${missing.join(', ')} not installed (scripts/bootstrap installs them)`;
  if (process.getuid?.() === 0 && !userIds(SWAY_USER))
    return `sway refuses root and there is no user ${SWAY_USER} (scripts/bootstrap creates it)`;
  return undefined;
}

/** A node of sway's layout tree, as `swaymsg -t get_tree` prints it. */
export interface SwayNode {
  type: string;
  name: string | null;
  app_id?: string | null;
  shell?: string;
  focused: boolean;
  rect: { x: number; y: number; width: number; height: number };
  nodes: SwayNode[];
  floating_nodes: SwayNode[];
}

/** Every node of a tree, each with whether it floats, depth first. */
export function allNodes(node: SwayNode, floating = false): { node: SwayNode; floating: boolean }[] {
  return [{ node, floating }, ...node.nodes.flatMap((n) => allNodes(n, false)), ...node.floating_nodes.flatMap((n) => allNodes(n, true))];
}

export class SwaySession {
  private constructor(
    private readonly sway: ChildProcess,
    private readonly dir: string,
    /** The compositor's socket, as a path (the app's environment keeps no XDG_RUNTIME_DIR). */
    readonly waylandDisplay: string,
    readonly ipcSocket: string,
    /** XWayland's display. */
    readonly xDisplay: string,
    readonly width: number,
    readonly height: number,
  ) {}

  static async start(width = 1280, height = 720): Promise<SwaySession> {
    const dir = mkdtempSync(join(tmpdir(), 'quillet-sway-'));
    const asRoot = process.getuid?.() === 0;
    if (asRoot) {
      const { uid, gid } = userIds(SWAY_USER)!;
      chownSync(dir, uid, gid);
    }
    chmodSync(dir, 0o700);
    const displayFile = join(dir, 'x-display');
    // Once XWayland is up (xhost starts it), root may connect, and its display is written down.
    const ready = `xhost +si:localuser:root >/dev/null; echo "$DISPLAY" > ${displayFile}.part && mv ${displayFile}.part ${displayFile}`;
    writeFileSync(
      join(dir, 'config'),
      [`output HEADLESS-1 resolution ${width}x${height} position 0 0`, 'xwayland enable', `exec sh -c '${ready}'`].join('\n') + '\n',
      { mode: 0o644 },
    );
    const env = [
      `HOME=${dir}`,
      'PATH=/usr/local/bin:/usr/bin:/bin',
      `XDG_RUNTIME_DIR=${dir}`,
      'WLR_BACKENDS=headless',
      'WLR_HEADLESS_OUTPUTS=1',
      'WLR_LIBINPUT_NO_DEVICES=1',
      'WLR_RENDERER=pixman',
      'LANG=C.UTF-8',
    ];
    const command = ['env', '-i', ...env, 'sway', '-c', join(dir, 'config')];
    const sway = spawn(asRoot ? 'runuser' : command[0], asRoot ? ['-u', SWAY_USER, '--', ...command] : command.slice(1), {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let said = '';
    sway.stderr!.on('data', (c: Buffer) => (said = (said + c.toString()).slice(-4000)));
    try {
      const found = await eventually(
        () => {
          if (sway.exitCode !== null) throw new Error(`sway ended: ${said}`);
          const names = readdirSync(dir);
          const wayland = names.find((n) => /^wayland-\d+$/.test(n));
          const ipc = names.find((n) => n.startsWith('sway-ipc.'));
          return wayland && ipc && names.includes('x-display') ? { wayland, ipc } : undefined;
        },
        'sway and XWayland to start',
        20_000,
      );
      const xDisplay = readFileSync(displayFile, 'utf8').trim();
      return new SwaySession(sway, dir, join(dir, found.wayland), join(dir, found.ipc), xDisplay, width, height);
    } catch (err) {
      sway.kill();
      rmSync(dir, { recursive: true, force: true });
      throw new Error(`${String(err)}\nsway said: ${said}`);
    }
  }

  /** A swaymsg command's reply as text. */
  swaymsg(...args: string[]): string {
    return execFileSync('swaymsg', ['-s', this.ipcSocket, ...args], { timeout: 15_000 }).toString();
  }

  tree(): SwayNode {
    return JSON.parse(this.swaymsg('-t', 'get_tree', '--raw')) as SwayNode;
  }

  /** The output's pixels now, as grim reads them from the compositor. */
  screenshot(): Screenshot {
    const ppm = execFileSync('grim', ['-t', 'ppm', '-'], {
      env: { ...process.env, WAYLAND_DISPLAY: this.waylandDisplay },
      timeout: 30_000,
      maxBuffer: 64 * 1024 * 1024,
    });
    const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 64).toString('latin1'));
    if (!header) throw new Error('grim gave no PPM image');
    const width = Number(header[1]);
    const height = Number(header[2]);
    return new Screenshot(ppm.subarray(header[0].length), width, height);
  }

  /** A file in the session's folder that its user may write. */
  file(name: string): string {
    const path = join(this.dir, name);
    writeFileSync(path, '', { mode: 0o666 });
    chmodSync(path, 0o666);
    return path;
  }

  /** Runs a command in the session (as its user), like a launcher would. */
  exec(command: string): void {
    this.swaymsg('exec', command);
  }

  async stop(): Promise<void> {
    if (this.sway.exitCode === null) {
      const ended = new Promise((r) => this.sway.once('exit', r));
      this.sway.kill('SIGTERM');
      await Promise.race([ended, new Promise((r) => setTimeout(r, 5000))]);
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}

/**
 * The terminal foot showing a recorder of what reaches it: every key typed
 * and mouse button pressed in it (as the terminal reports them) is appended
 * to a file.
 */
export class RecordingTerminal {
  private constructor(private readonly file: string) {}

  static async open(sway: SwaySession): Promise<RecordingTerminal> {
    const file = sway.file('terminal-input');
    sway.exec(`foot python3 ${join(REPO, 'tests', 'e2e', 'terminal_recorder.py')} ${file}`);
    const terminal = new RecordingTerminal(file);
    await eventually(() => (terminal.received().startsWith('ready\n') ? true : undefined), 'foot to start its recorder', 20_000);
    return terminal;
  }

  /** What reached the terminal since it opened, after the line "ready". */
  received(): string {
    return readFileSync(this.file, 'utf8');
  }
}

// A hand's pace between the moves of a drag: a shape whose every move reaches the
// overlay before the press has been taken up is drawn with no size.
const DRAG_STEP_MS = 30;

/** The pointer and keyboard of wayland_input.py; each call resolves once the compositor has handled it. */
export class WaylandInput {
  private waiting: { resolve: () => void; reject: (e: Error) => void }[] = [];
  private said = '';

  private constructor(private readonly child: ChildProcess) {
    let buffer = '';
    child.stdout!.on('data', (c: Buffer) => {
      buffer += c.toString();
      let end;
      while ((end = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        const call = this.waiting.shift();
        if (line === 'ok' || line === 'ready') call?.resolve();
        else call?.reject(new Error(`wayland_input.py: ${line}`));
      }
    });
    child.stderr!.on('data', (c: Buffer) => (this.said += c.toString()));
    child.on('exit', () => {
      for (const call of this.waiting.splice(0)) call.reject(new Error(`wayland_input.py ended: ${this.said}`));
    });
  }

  static async start(sway: SwaySession): Promise<WaylandInput> {
    const child = spawn('python3', [join(REPO, 'tests', 'e2e', 'wayland_input.py'), String(sway.width), String(sway.height)], {
      env: { ...process.env, WAYLAND_DISPLAY: sway.waylandDisplay },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    const input = new WaylandInput(child);
    await new Promise<void>((resolve, reject) => input.waiting.push({ resolve, reject }));
    return input;
  }

  private send(line: string): Promise<void> {
    return new Promise((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      this.child.stdin!.write(`${line}\n`);
    });
  }

  move(x: number, y: number): Promise<void> {
    return this.send(`move ${x} ${y}`);
  }

  async click(x: number, y: number): Promise<void> {
    await this.move(x, y);
    await this.send('press');
    await this.send('release');
  }

  /**
   * A left-button drag through the points, with these keys (evdev names: shift, ctrl, alt) held
   * throughout; `pressTaken`, when given, resolves once the press has been taken up, and the moves wait for it.
   */
  async drag(points: [number, number][], held: string[] = [], pressTaken?: () => Promise<void>): Promise<void> {
    for (const key of held) await this.send(`down ${key}`);
    const [[x0, y0], ...rest] = points;
    await this.move(x0, y0);
    const taken = pressTaken?.();
    await this.send('press');
    await taken;
    for (const [x, y] of rest) {
      await new Promise((r) => setTimeout(r, DRAG_STEP_MS));
      await this.move(x, y);
    }
    await this.send('release');
    for (const key of held.reverse()) await this.send(`up ${key}`);
  }

  /** Presses and releases a key (with modifiers held around it: `key('x', 'ctrl', 'shift')`). */
  async key(name: string, ...held: string[]): Promise<void> {
    for (const key of held) await this.send(`down ${key}`);
    await this.send(`down ${name}`);
    await this.send(`up ${name}`);
    for (const key of held.reverse()) await this.send(`up ${key}`);
  }

  stop(): void {
    this.child.stdin!.end();
  }
}
