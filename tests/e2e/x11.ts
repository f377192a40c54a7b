// The X display as other programs see it: the real pointer and keyboard
// through XTest (xdotool), window geometry (xwininfo) and the clipboard (xclip).
import { execFileSync } from 'node:child_process';
import { countInk } from '../support/ink.mjs';

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
  mapped: boolean;
}

export class XDisplay {
  constructor(private readonly name?: string) {}

  /** The display given, else $DISPLAY when asked (see useDisplay in app.ts). */
  get display(): string {
    return this.name ?? process.env.DISPLAY ?? ':0';
  }

  run(program: string, args: string[], options: { binary?: boolean } = {}): string {
    const out = execFileSync(program, args, {
      env: { ...process.env, DISPLAY: this.display },
      timeout: 15_000,
      maxBuffer: 256 * 1024 * 1024,
    });
    return options.binary ? out.toString('latin1') : out.toString();
  }

  xdotool(...args: string[]): string {
    return this.run('xdotool', args);
  }

  /** Presses and releases a key combination, e.g. "ctrl+shift+d". */
  key(combo: string): void {
    this.xdotool('key', combo);
  }

  movePointer(x: number, y: number): void {
    this.xdotool('mousemove', String(x), String(y));
  }

  movePointerBy(dx: number, dy: number): void {
    this.xdotool('mousemove_relative', '--', String(dx), String(dy));
  }

  /** The pointer position and the top-level window under it. */
  pointer(): { x: number; y: number; window: number } {
    const out = this.xdotool('getmouselocation', '--shell');
    const value = (name: string) => Number(/^(\w+)=(-?\d+)$/m.exec(out.split('\n').find((l) => l.startsWith(`${name}=`)) ?? '')?.[2]);
    return { x: value('X'), y: value('Y'), window: value('WINDOW') };
  }

  geometry(window: number): Geometry {
    const out = this.run('xwininfo', ['-id', String(window)]);
    const field = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)?.[1]);
    return {
      x: field('Absolute upper-left X'),
      y: field('Absolute upper-left Y'),
      width: field('Width'),
      height: field('Height'),
      mapped: out.includes('Map State: IsViewable'),
    };
  }

  /** Quillet's top-level windows (overlay and toolbar are both titled "Quillet"). */
  quilletWindows(): number[] {
    try {
      return this.xdotool('search', '--name', '^Quillet$').trim().split('\n').filter(Boolean).map(Number);
    } catch {
      return [];
    }
  }

  /** The shown Quillet window with the largest area: the overlay while drawing. */
  shownOverlay(): { id: number; geometry: Geometry } | undefined {
    const shown = this.quilletWindows()
      .map((id) => ({ id, geometry: this.geometry(id) }))
      .filter((w) => w.geometry.mapped)
      .sort((a, b) => b.geometry.width * b.geometry.height - a.geometry.width * a.geometry.height);
    return shown[0];
  }

  /** The root window's children, topmost first. */
  stackingTopFirst(): number[] {
    const out = this.run('xwininfo', ['-root', '-children']);
    return [...out.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) => Number.parseInt(m[1], 16));
  }

  /** What the screen shows now: the root window's pixels. */
  screenshot(): Screenshot {
    const out = execFileSync('import', ['-window', 'root', '-depth', '8', 'rgb:-'], {
      env: { ...process.env, DISPLAY: this.display },
      timeout: 30_000,
      maxBuffer: 256 * 1024 * 1024,
    });
    const size = this.run('xwininfo', ['-root']);
    const width = Number(/Width:\s+(\d+)/.exec(size)?.[1]);
    const height = Number(/Height:\s+(\d+)/.exec(size)?.[1]);
    if (out.length !== width * height * 3) throw new Error(`screenshot of ${out.length} bytes for ${width}x${height}`);
    return new Screenshot(out, width, height);
  }

  clipboardTargets(): string[] {
    return this.run('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o']).split('\n').filter(Boolean);
  }

  clipboardPng(): Buffer {
    return execFileSync('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o'], {
      env: { ...process.env, DISPLAY: this.display },
      timeout: 30_000,
      maxBuffer: 256 * 1024 * 1024,
    });
  }
}

export type Rgb = [number, number, number];

export class Screenshot {
  constructor(
    private readonly rgb: Buffer,
    readonly width: number,
    readonly height: number,
  ) {}

  pixel(x: number, y: number): Rgb {
    const at = (y * this.width + x) * 3;
    return [this.rgb[at], this.rgb[at + 1], this.rgb[at + 2]];
  }

  /** The share of pixels (0 to 1) for which the test holds. */
  share(test: (p: Rgb) => boolean): number {
    return countInk(this.rgb, (r, g, b) => test([r, g, b]), 3) / (this.width * this.height);
  }
}

/** Whether two colours are the same within a small tolerance per channel. */
export function near(a: Rgb, b: Rgb, tolerance = 8): boolean {
  return a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
}

/** Width and height from a PNG's header; throws when the bytes are not a PNG. */
export function pngSize(png: Buffer): { width: number; height: number } {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (png.length < 24 || !png.subarray(0, 8).equals(signature)) throw new Error(`not a PNG (${png.length} bytes)`);
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

/** Polls until check() returns a value other than undefined, or fails after the timeout. */
export async function eventually<T>(check: () => T | undefined | Promise<T | undefined>, what: string, timeoutMs = 10_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined) return value;
    } catch (err) {
      last = err;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
