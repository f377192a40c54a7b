// The user presses the drawing hotkey and draws at once while another program
// keeps both cores busy: the overlay takes a while to reach the screen, and
// the flick pressed meanwhile must still leave ink and must not reach the
// window beneath (an xev window over the whole screen that prints every click).
import { spawn, type ChildProcess } from 'node:child_process';
import { describe, expect, it, onTestFinished } from 'vitest';
import { startWithBridge } from './host_bridge';
import { flicksAfterHotkey, sleep } from './ink_probe';
import { XDisplay, eventually } from './x11';

const x = new XDisplay();

/** A busy loop on each core, ended (by its own PID) when the test ends. */
function busyCores(count: number): void {
  for (let i = 0; i < count; i++) {
    const loop = spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' });
    onTestFinished(() => void loop.kill('SIGKILL'));
  }
}

/** The window beneath the overlay: covers the screen and counts the button presses it gets. */
class Beneath {
  private printed = '';
  private constructor(child: ChildProcess) {
    child.stdout!.on('data', (chunk: Buffer) => (this.printed += chunk.toString()));
  }

  static async open(): Promise<Beneath> {
    const child = spawn('xev', ['-name', 'beneath', '-geometry', '1920x1080+0+0', '-event', 'button'], {
      env: { ...process.env, DISPLAY: x.display },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    onTestFinished(() => void child.kill());
    await eventually(() => {
      try {
        const found = x.xdotool('search', '--name', '^beneath$').trim().split('\n').filter(Boolean).map(Number);
        return found.find((w) => x.geometry(w).mapped);
      } catch {
        return undefined;
      }
    }, 'the window beneath');
    return new Beneath(child);
  }

  clicks(): number {
    return this.printed.split('ButtonPress event').length - 1;
  }
}

describe('a flick right after the drawing hotkey while both cores are busy', () => {
  it.each([
    // The overlay's first showing after start-up is its slowest.
    { name: 'the first stroke after start-up', settleMs: 0, tries: 1 },
    { name: 'each of three flicks', settleMs: 1000, tries: 3 },
  ])('$name leaves ink and no click beneath', async ({ settleMs, tries }) => {
    const beneath = await Beneath.open();
    const { bridge } = await startWithBridge();
    await sleep(settleMs);
    busyCores(2);
    const results = await flicksAfterHotkey(bridge, tries);
    expect({ results, clicksBeneath: beneath.clicks() }).toEqual({ results: Array(tries).fill('inked 1'), clicksBeneath: 0 });
  });
});
