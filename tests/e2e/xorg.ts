// A private Xorg display with the dummy video driver and two monitors side
// by side: 1920 x 1080 at (0, 0) and 1280 x 1024 at (1920, 0), with a
// compositor. Xvfb cannot lay out monitors like this.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const XORG = '/usr/lib/xorg/Xorg';
const DUMMY_DRIVER = '/usr/lib/xorg/modules/drivers/dummy_drv.so';

const CONFIG = `
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2160
  EndSubSection
EndSection
`;

/** Why two monitors cannot be had here, or undefined when they can (root, Xorg and the dummy driver). */
export function twoMonitorsUnavailable(): string | undefined {
  if (process.getuid?.() !== 0) return 'Xorg with the dummy driver needs root here';
  if (!existsSync(XORG) || !existsSync(DUMMY_DRIVER)) return 'xserver-xorg-core or xserver-xorg-video-dummy is missing';
  return undefined;
}

export class TwoMonitorDisplay {
  private constructor(
    readonly display: string,
    private readonly server: ChildProcess,
    private readonly compositor: ChildProcess,
    private readonly dir: string,
  ) {}

  static async start(): Promise<TwoMonitorDisplay> {
    let number = 140;
    while (existsSync(`/tmp/.X11-unix/X${number}`) || existsSync(`/tmp/.X${number}-lock`)) number++;
    const display = `:${number}`;
    const dir = mkdtempSync(join(tmpdir(), 'quillet-xorg-'));
    writeFileSync(join(dir, 'xorg.conf'), CONFIG);
    const server = spawn(
      XORG,
      [display, '-config', join(dir, 'xorg.conf'), '-noreset', '-nolisten', 'tcp', '-logfile', join(dir, 'xorg.log')],
      { stdio: 'ignore' },
    );
    const deadline = Date.now() + 15_000;
    while (!existsSync(`/tmp/.X11-unix/X${number}`)) {
      if (Date.now() > deadline || server.exitCode !== null) throw new Error(`Xorg did not start on ${display}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    const env = { ...process.env, DISPLAY: display };
    const xrandr = (...args: string[]) => execFileSync('xrandr', args, { env, timeout: 10_000 });
    for (let attempt = 0; ; attempt++) {
      try {
        xrandr('--output', 'DUMMY0', '--mode', '1920x1080', '--pos', '0x0');
        break;
      } catch (err) {
        if (attempt > 50) throw err;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    xrandr('--addmode', 'DUMMY1', '1280x1024');
    xrandr('--output', 'DUMMY1', '--mode', '1280x1024', '--pos', '1920x0');
    xrandr('--fb', '3200x1080');
    const compositor = spawn('xcompmgr', [], { env, stdio: 'ignore' });
    return new TwoMonitorDisplay(display, server, compositor, dir);
  }

  async stop(): Promise<void> {
    this.compositor.kill();
    const ended = new Promise((r) => this.server.once('exit', r));
    this.server.kill();
    await Promise.race([ended, new Promise((r) => setTimeout(r, 5000))]);
    rmSync(this.dir, { recursive: true, force: true });
  }
}
