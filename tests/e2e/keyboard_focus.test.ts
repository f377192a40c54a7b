// Keyboard focus while drawing, with a "slide" (a window that records the
// keys it gets) beneath the overlay, under a real window manager (openbox)
// and without one: after each toolbar action the focus is with Quillet and
// the overlay's keys act there; nothing reaches the slide. In click-through
// mode a click on the toolbar leaves the focus with the slide.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it, onTestFinished } from 'vitest';
import { REPO, homeWithConfig, useDisplay, type OwnDisplay, type RunningApp, type StartOptions } from './app';
import { HostBridge, startDrawing } from './host_bridge';
import { PrivateDisplay } from './private_display';
import { eventually, type XDisplay } from './x11';

/** A private display with a compositor and, when asked, openbox managing its windows. */
async function displayWith(windowManager: boolean): Promise<OwnDisplay> {
  const own = await PrivateDisplay.start({ compositor: true });
  const env = { ...process.env, DISPLAY: own.display };
  const rootHas = (property: string, text: string) => () => {
    try {
      return execFileSync('xprop', ['-root', property], { env, timeout: 15_000 }).toString().includes(text) ? true : undefined;
    } catch {
      return undefined;
    }
  };
  // A loaded machine may take a while before the new server takes clients.
  await eventually(rootHas('_XKB_RULES_NAMES', 'STRING'), 'the display to take clients', 15_000);
  if (!windowManager) return own;
  const openbox = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
  // Openbox names the work area once it is through its start; a window mapped before that may be left unmanaged.
  await eventually(rootHas('_NET_WORKAREA', 'CARDINAL'), 'openbox to manage the display', 15_000);
  return {
    display: own.display,
    stop: async () => {
      openbox.kill();
      await own.stop();
    },
  };
}

/** The stand-in for the presenter's slide viewer: a window over the whole screen that prints every key it gets. */
class Slide {
  private printed = '';
  private constructor(
    readonly id: number,
    child: ChildProcess,
  ) {
    child.stdout!.on('data', (chunk: Buffer) => (this.printed += chunk.toString()));
  }

  static async open(x: XDisplay, windowManager: boolean): Promise<Slide> {
    const child = spawn('xev', ['-name', 'slide', '-geometry', '1920x1080+0+0', '-event', 'keyboard'], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let said = '';
    child.stderr!.on('data', (chunk: Buffer) => (said += chunk.toString()));
    onTestFinished(() => void child.kill());
    const id = await eventually(
      () => {
        const found = x.xdotool('search', '--name', '^slide$').trim().split('\n').filter(Boolean).map(Number);
        return found.find((w) => windowShown(x, w));
      },
      'the slide window',
      20_000,
    ).catch((err) => {
      const tree = x
        .run('xwininfo', ['-root', '-tree'])
        .split('\n')
        .filter((l) => l.includes('"'))
        .join('\n');
      throw new Error(`${err}; xev said: ${said || '(nothing)'}; windows:\n${tree}`);
    });
    const slide = new Slide(id, child);
    slide.takeFocus(x, windowManager);
    return slide;
  }

  /** The presenter works in it: it has the keyboard focus (given the way a window manager or a click-to-focus application would). */
  takeFocus(x: XDisplay, windowManager: boolean): void {
    x.xdotool(windowManager ? 'windowactivate' : 'windowfocus', '--sync', String(this.id));
  }

  /** Key presses it has received. */
  presses(): number {
    return this.printed.split('KeyPress event').length - 1;
  }
}

/** Whether the window exists and is shown. */
function windowShown(x: XDisplay, id: number): boolean {
  try {
    return x.geometry(id).mapped;
  } catch {
    return false;
  }
}

const focusedWindow = (x: XDisplay) => Number(x.xdotool('getwindowfocus').trim());
const count = (app: RunningApp, text: string) => app.output.split(text).length - 1;

/** The centre of an element of the toolbar view, in window coordinates. */
function centreOf(view: HostBridge, selector: string): Promise<{ x: number; y: number }> {
  return eventually(
    () =>
      view.session
        .evaluate<{ x: number; y: number } | null>(
          `(() => { const b = document.querySelector(${JSON.stringify(selector)}); if (!b) return null;
            const r = b.getBoundingClientRect(); return r.width > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null; })()`,
        )
        .then((b) => b ?? undefined),
    selector,
  );
}

/** Resolves once the check holds. */
const until = (check: () => boolean | Promise<boolean>, what: string) => eventually(async () => ((await check()) ? true : undefined), what);

/**
 * The app drawing over the slide, the pointer in the middle of the screen,
 * with the toolbar view at hand and what the test does in it.
 */
async function drawing(x: XDisplay, windowManager: boolean, options: StartOptions = {}) {
  const slide = await Slide.open(x, windowManager);
  const started = await startDrawing(x, [960, 540], options);
  const { app, bridge, overlay, port } = started;
  // The hotkey's Ctrl and Shift went to the slide before the grab took the D.
  const slideKeys = slide.presses();
  // The toolbar window is made at the first activation; its view is up once it asks for the configuration.
  await app.waitFor('Command get_config from toolbar');
  const toolbarView = await HostBridge.attach(port, 'quillet://app/index.html#toolbar');
  onTestFinished(() => toolbarView.close());

  const shownToolbar = () => x.quilletWindows().find((id) => id !== overlay.id && windowShown(x, id));
  const currentTool = async () => ((await bridge.events('overlay-state-sync')) as { currentTool: string }[]).at(-1)?.currentTool;
  const popupRequests = () => count(app, 'Command set_toolbar_popup from overlay');

  return {
    ...started,
    slide,
    toolbarView,
    shownToolbar,
    currentTool,
    /** Clicks an element of the toolbar; Space first opens the popup when the toolbar is not shown. */
    async click(selector: string): Promise<void> {
      if (!shownToolbar()) x.key('space');
      const at = x.geometry(await eventually(shownToolbar, 'the toolbar'));
      const c = await centreOf(toolbarView, selector);
      x.xdotool('mousemove', String(Math.round(at.x + c.x)), String(Math.round(at.y + c.y)), 'click', '1');
    },
    /** Waits until the keyboard focus is on one of Quillet's windows; answers it. */
    focusWithQuillet: () =>
      eventually(() => {
        const focus = focusedWindow(x);
        return x.quilletWindows().includes(focus) ? focus : undefined;
      }, 'the keyboard focus on a Quillet window'),
    /**
     * A tool key selects its tool in the overlay, and Space toggles the popup
     * there: both are seen to act, and the slide has had no key since drawing began.
     */
    async keysActInOverlay(): Promise<void> {
      const tool = (await currentTool()) === 'rect' ? 'ellipse' : 'rect';
      x.key(tool === 'rect' ? '4' : '5');
      await until(async () => (await currentTool()) === tool, `the ${tool} tool`);
      const popups = popupRequests();
      x.key('space');
      await until(() => popupRequests() > popups, 'Space in the overlay');
      expect(slide.presses()).toBe(slideKeys);
    },
  };
}

/** The configuration file's default record with the toolbar pinned. */
function pinnedToolbarHome(): string {
  const config = JSON.parse(readFileSync(join(REPO, 'tests', 'fixtures', 'default-config.json'), 'utf8'));
  config.general.toolbarVisibility = 'always';
  return homeWithConfig((file) => writeFileSync(file, JSON.stringify(config))).home;
}

function keyboardFocus(windowManager: boolean) {
  const x = useDisplay(() => displayWith(windowManager));

  it('stays with Quillet through toolbar clicks, the colour dialog and Ctrl+C, and never reaches the slide', async () => {
    const d = await drawing(x, windowManager);
    expect(await d.focusWithQuillet()).toBe(d.overlay.id);
    await d.keysActInOverlay();

    const visibility = async () =>
      ((await d.bridge.events('config-changed')) as { general: { toolbarVisibility: string } }[]).at(-1)?.general.toolbarVisibility;
    const steps: [string, () => Promise<void>][] = [
      [
        'a width in the popup',
        async () => {
          const saves = count(d.app, 'Command save_line_widths from overlay');
          await d.click('button[data-width="5"]');
          await until(() => count(d.app, 'Command save_line_widths from overlay') > saves, 'the width save');
        },
      ],
      [
        'a tool in the popup',
        async () => {
          await d.click('button[data-tool="line"]');
          await until(async () => (await d.currentTool()) === 'line', 'the line tool');
        },
      ],
      [
        'pinning, then unpinning',
        async () => {
          for (const next of ['always', 'space']) {
            await d.click('button[data-control="pin"]');
            await until(async () => (await visibility()) === next, `toolbar visibility ${next}`);
          }
          await until(() => !d.shownToolbar(), 'the unpinned toolbar to hide');
        },
      ],
      [
        'closing the custom colour dialog',
        async () => {
          await d.click('.tb-custom-color');
          const dialog = await eventually(() => {
            const focus = focusedWindow(x);
            return focus !== d.overlay.id && focus !== d.slide.id ? focus : undefined;
          }, 'the colour dialog to take the focus');
          expect(x.run('xprop', ['-id', String(dialog), 'WM_CLASS'])).toContain('"quillet"');
          x.key('Escape');
          await until(() => !windowShown(x, dialog), 'the dialog to close');
        },
      ],
      [
        'Ctrl+C after a toolbar click',
        async () => {
          await d.click('.tb-footer');
          const copies = count(d.app, 'Command copy_screen');
          x.key('ctrl+c');
          await until(() => count(d.app, 'Command copy_screen') > copies, 'the copy');
          await until(() => x.clipboardTargets().includes('image/png'), 'the screen on the clipboard');
          // The toolbar is hidden from the capture and shown again.
          await eventually(d.shownToolbar, 'the toolbar back after the copy');
        },
      ],
    ];
    for (const [name, step] of steps) {
      await step();
      const focus = await d.focusWithQuillet().catch(() => {
        throw new Error(`after ${name}, the keyboard focus is on ${focusedWindow(x)} (the slide is ${d.slide.id})`);
      });
      expect(focus, name).toBe(d.overlay.id);
      await d.keysActInOverlay();
      expect((await d.bridge.events('overlay-mode-changed')).at(-1), name).toBe('drawing');
    }
  });

  it('in click-through mode a toolbar click leaves the focus with the slide; a tool picked there brings it back', async () => {
    const d = await drawing(x, windowManager, { home: pinnedToolbarHome() });
    await eventually(d.shownToolbar, 'the pinned toolbar');
    x.key('ctrl+shift+x');
    await d.bridge.waitForModes(['drawing', 'penetration']);
    d.slide.takeFocus(x, windowManager);

    await d.click('.tb-footer');
    await until(
      () => d.toolbarView.session.evaluate<boolean>("!!document.querySelector('.toolbar-panel.expanded')"),
      'the panel to expand',
    );
    expect(focusedWindow(x)).toBe(d.slide.id);
    const before = d.slide.presses();
    x.key('Right');
    await until(() => d.slide.presses() > before, 'the key to reach the slide');
    expect((await d.bridge.events('overlay-mode-changed')).at(-1)).toBe('penetration');

    await d.click('button[data-tool="rect"]');
    await d.bridge.waitForModes(['drawing', 'penetration', 'drawing']);
    expect(await d.focusWithQuillet()).toBe(d.overlay.id);
    const slideKeys = d.slide.presses();
    x.key('5');
    await until(async () => (await d.currentTool()) === 'ellipse', 'the ellipse tool');
    expect(d.slide.presses()).toBe(slideKeys);
  });
}

describe('without a window manager', () => keyboardFocus(false));
describe('under openbox', () => keyboardFocus(true));
