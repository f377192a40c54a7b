// Calls host commands and records host events from inside a view, over the
// view's own web-channel bridge (found through DevTools), the way a view does.
import type { CommandName } from '../../ui/src/shared/protocol';
import { onTestFinished } from 'vitest';
import { OVERLAY_READY, startApp, type RunningApp, type StartOptions } from './app';
import { CdpSession, debugPort, waitForTarget } from './cdp';
import { eventually, type XDisplay } from './x11';

export type Answer = { ok: true; value: unknown } | { ok: false; error: string };

// Installed once in the page: invoke() with ids far above the view's own, and a log of host events.
const INSTALL = `(() => {
  if (window.__e2e) return true;
  const bridge = globalThis.__e2eChannels[0].objects.bridge;
  const state = { next: 1000000000, pending: new Map(), events: [] };
  bridge.reply.connect((id, ok, payload) => {
    const call = state.pending.get(id);
    if (!call) return;
    state.pending.delete(id);
    call(ok ? { ok: true, value: payload === '' ? null : JSON.parse(payload) } : { ok: false, error: payload });
  });
  bridge.hostEvent.connect((event, payload) => state.events.push({ event, payload: JSON.parse(payload) }));
  state.invoke = (command, args) => new Promise((resolve) => {
    const id = state.next++;
    state.pending.set(id, resolve);
    bridge.invoke(id, command, JSON.stringify(args));
  });
  window.__e2e = state;
  return true;
})()`;

export class HostBridge {
  private constructor(readonly session: CdpSession) {}

  /** Attaches to the view whose URL is `url` (the overlay by default). */
  static async attach(port: number, url = 'quillet://app/index.html'): Promise<HostBridge> {
    const target = await waitForTarget(port, (u) => u === url);
    const session = await CdpSession.connect(target);
    // The page's web-channel client lives in a closure; find it by its prototype.
    const proto = await session.send<{ result: { objectId: string } }>('Runtime.evaluate', { expression: 'QWebChannel.prototype' });
    const found = await session.send<{ objects: { objectId: string } }>('Runtime.queryObjects', {
      prototypeObjectId: proto.result.objectId,
    });
    await session.send('Runtime.callFunctionOn', {
      objectId: found.objects.objectId,
      functionDeclaration: 'function () { globalThis.__e2eChannels = this; }',
    });
    await session.evaluate(INSTALL);
    return new HostBridge(session);
  }

  /** Arguments are not checked here, so that tests can send ones the host must refuse. */
  invoke(command: CommandName, args: Record<string, unknown> = {}): Promise<Answer> {
    return this.invokeWith(command, JSON.stringify(args));
  }

  /** Like invoke, with the arguments built in the page by a script expression (for very large ones). */
  invokeWith(command: CommandName, argsExpression: string): Promise<Answer> {
    return this.session.evaluate<Answer>(`window.__e2e.invoke(${JSON.stringify(command)}, ${argsExpression})`);
  }

  /** Payloads of one host event, in arrival order. */
  events(name: string): Promise<unknown[]> {
    return this.session.evaluate<unknown[]>(`window.__e2e.events.filter((e) => e.event === ${JSON.stringify(name)}).map((e) => e.payload)`);
  }

  /** Waits until the overlay modes announced so far are exactly `expected`. */
  async waitForModes(expected: string[]): Promise<void> {
    let seen: unknown[] = [];
    await eventually(
      async () => {
        seen = await this.events('overlay-mode-changed');
        return JSON.stringify(seen) === JSON.stringify(expected) ? true : undefined;
      },
      `modes ${JSON.stringify(expected)}`,
    ).catch(() => {
      throw new Error(`modes ${JSON.stringify(seen)}, expected ${JSON.stringify(expected)}`);
    });
  }

  close(): void {
    this.session.close();
  }

  /** The RGBA values of a PNG at the given image pixels, decoded in the view. */
  pngPixels<K extends string>(png: Buffer, points: Record<K, [number, number]>): Promise<Record<K, number[]>> {
    return this.session.evaluate(
      `(async () => {
        const img = new Image();
        img.src = 'data:image/png;base64,${png.toString('base64')}';
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        const points = ${JSON.stringify(points)};
        return Object.fromEntries(Object.entries(points).map(([k, [x, y]]) => [k, Array.from(g.getImageData(x, y, 1, 1).data)]));
      })()`,
    );
  }
}

/** Starts the app with DevTools on and attaches to the overlay view once it is ready; both end after the test. */
export async function startWithBridge(options: StartOptions = {}): Promise<{ app: RunningApp; bridge: HostBridge; port: number }> {
  const port = debugPort();
  const app = startApp({ ...options, env: { ...options.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` } });
  await app.waitFor(OVERLAY_READY);
  const bridge = await HostBridge.attach(port);
  onTestFinished(() => bridge.close());
  return { app, bridge, port };
}

/**
 * Starts the app and enters drawing with the hotkey, the pointer at `pointer`;
 * resolves once the overlay window is shown and its view is ready for strokes.
 */
export async function startDrawing(x: XDisplay, pointer: [number, number], options: StartOptions = {}) {
  const { app, bridge, port } = await startWithBridge(options);
  x.movePointer(...pointer);
  x.key('ctrl+shift+d');
  await bridge.waitForModes(['drawing']);
  const overlay = await eventually(() => x.shownOverlay(), 'the overlay to be shown');
  // The view's entry sequence ends by asking where the pointer is; strokes before that are not drawn.
  await app.waitFor('Command get_overlay_pointer_position from overlay');
  return { app, bridge, overlay, port };
}
