// The screen copy in a Wayland session: the picture comes from the desktop
// portal's Screenshot (a stand-in on a private session bus) and is cut to the
// monitor under the pointer; a refusal or an unusable answer is a failed copy.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { useDisplay } from './app';
import { type HostBridge, startDrawing } from './host_bridge';
import { PortalStandIn, type ScreenshotAnswer, SessionBus } from './session_bus';
import { XDisplay, pngSize } from './x11';
import { TwoMonitorDisplay, twoMonitorsUnavailable } from './xorg';

let bus: SessionBus | undefined;
let portal: PortalStandIn | undefined;
let folder: string | undefined;
afterEach(async () => {
  await portal?.stop();
  await bus?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
  bus = portal = folder = undefined;
});

/** The portal stand-in answering Screenshot so, and the environment of an app in a Wayland session using it. */
async function waylandSessionWith(answer: ScreenshotAnswer): Promise<Record<string, string>> {
  bus = await SessionBus.start();
  portal = await PortalStandIn.start(bus, 0, { screenshot: answer });
  // On XWayland the app runs on the X11 platform plugin, as the session choice has it.
  return { DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_SESSION_TYPE: 'wayland', QT_QPA_PLATFORM: 'xcb' };
}

/** A file for the portal's picture; its name has a space, so its uri is escaped. */
function pictureFile(): string {
  folder = mkdtempSync(join(tmpdir(), 'quillet-screenshot-'));
  return join(folder, 'desktop picture.png');
}

type Fill = { colour: string; rect: [number, number, number, number] };

/** Writes a PNG of the given size painted with the fills, drawn by the overlay's web view. */
async function writePicture(bridge: HostBridge, file: string, size: [number, number], fills: Fill[]): Promise<void> {
  const url = await bridge.session.evaluate<string>(
    `(() => { const c = document.createElement('canvas'); [c.width, c.height] = ${JSON.stringify(size)};
      const g = c.getContext('2d');
      for (const { colour, rect } of ${JSON.stringify(fills)}) { g.fillStyle = colour; g.fillRect(...rect); }
      return c.toDataURL('image/png'); })()`,
  );
  writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

const RED = [255, 0, 0, 255];
const GREEN = [0, 255, 0, 255];
const BLUE = [0, 0, 255, 255];

describe.skipIf(twoMonitorsUnavailable())('a Wayland desktop of two monitors', () => {
  // 1920 x 1080 at (0, 0) and 1280 x 1024 at (1920, 0): a desktop of 3200 x 1080.
  const x = useDisplay(() => TwoMonitorDisplay.start());

  it('the picture, in device pixels at scale 2, is cut to the monitor under the pointer and left where the portal put it', async () => {
    const file = pictureFile();
    const env = await waylandSessionWith({ uri: pathToFileURL(file).href });
    // Drawing on the right monitor, then click-through to let the pointer leave it.
    const { app, bridge } = await startDrawing(x, [2500, 300], { env });
    expect(app.output).toContain('Wayland session: screen copies come from the desktop portal');
    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration']);
    await writePicture(
      bridge,
      file,
      [6400, 2160],
      [
        { colour: '#f00', rect: [0, 0, 3840, 2160] },
        { colour: '#00f', rect: [3840, 0, 2560, 2048] },
        // Below the shorter right monitor: on no monitor.
        { colour: '#ff0', rect: [3840, 2048, 2560, 112] },
        // 100 pixels into the right monitor both ways.
        { colour: '#0f0', rect: [4040, 200, 20, 20] },
      ],
    );

    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    let png = x.clipboardPng();
    expect(pngSize(png)).toEqual({ width: 2560, height: 2048 });
    expect(await bridge.pngPixels(png, { corner: [0, 0], mark: [205, 205], far: [2559, 2047] })).toEqual({
      corner: BLUE,
      mark: GREEN,
      far: BLUE,
    });

    x.movePointer(500, 500);
    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    png = x.clipboardPng();
    expect(pngSize(png)).toEqual({ width: 3840, height: 2160 });
    expect(await bridge.pngPixels(png, { corner: [0, 0], edge: [3839, 0] })).toEqual({ corner: RED, edge: RED });

    expect(portal!.output.match(/^screenshot .*$/gm)).toEqual(['screenshot interactive=False', 'screenshot interactive=False']);
    expect(existsSync(file)).toBe(true);
  });
});

describe('a Wayland desktop whose portal gives no picture', () => {
  const x = new XDisplay();
  const toast = (bridge: HostBridge) =>
    bridge.session.evaluate<string | null>("document.querySelector('.overlay-toast')?.textContent ?? null");
  const imageOnClipboard = () => {
    try {
      return x.clipboardTargets().includes('image/png');
    } catch {
      return false; // nothing on the clipboard at all
    }
  };

  /** Drawing, with the portal answering so and a good picture of the 1920 x 1080 desktop in its file; then Ctrl+C. */
  async function copyFromKeyboard(answer: ScreenshotAnswer) {
    const file = pictureFile();
    const env = await waylandSessionWith({ uri: pathToFileURL(file).href, ...answer });
    const { app, bridge } = await startDrawing(x, [700, 400], { env });
    // Were it used, this picture would make a good copy.
    await writePicture(bridge, file, [1920, 1080], [{ colour: '#00f', rect: [0, 0, 1920, 1080] }]);
    x.key('ctrl+c');
    return { app, bridge };
  }

  it.each([
    ['cancelled by the user (1), though naming a good picture', { response: 1 }, 'The screenshot was cancelled'],
    ['refused (2), though naming a good picture', { response: 2 }, 'The desktop refused the screenshot'],
    ['answering with a web address', { uri: 'https://example.com/desktop.png' }, 'with a https uri, not a file'],
    ['naming a file that is not there', { uri: 'file:///nonexistent/desktop.png' }, 'Cannot read the screenshot /nonexistent/desktop.png'],
  ])('a portal %s: Ctrl+C shows the failure toast and copies nothing', async (_what, answer: ScreenshotAnswer, reason) => {
    const { app, bridge } = await copyFromKeyboard(answer);
    await app.waitFor('Screen copy through the desktop portal failed: ');
    expect(app.output).toContain(reason);
    await expect.poll(() => toast(bridge), { timeout: 10_000 }).toBe('Copy failed');
    expect(imageOnClipboard()).toBe(false);
  });

  it('a portal that never answers: the copy gives up after its 30 s with the failure toast and closes the request', async () => {
    const { app, bridge } = await copyFromKeyboard({ silent: true });
    await app.waitFor('Screen copy through the desktop portal failed: The desktop portal did not answer within 30 s', 60_000);
    await expect.poll(() => toast(bridge), { timeout: 10_000 }).toBe('Copy failed');
    await expect.poll(() => portal!.output, { timeout: 10_000 }).toContain('closed');
    expect(imageOnClipboard()).toBe(false);
  }, 90_000);
});
