import { describe, expect, it, onTestFinished } from 'vitest';
import { CdpSession, debugPort, listTargets, waitForTarget } from './cdp';
import { OVERLAY_READY, startApp, type RunningApp } from './app';
import { startWithBridge } from './host_bridge';
import { eventually } from './x11';

async function startOverlaySession(): Promise<{ app: RunningApp; session: CdpSession; port: number }> {
  const port = debugPort();
  const app = startApp({ env: { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` } });
  await app.waitFor(OVERLAY_READY);
  const session = await CdpSession.connect(await waitForTarget(port, (url) => url === 'quillet://app/index.html'));
  onTestFinished(() => session.close());
  return { app, session, port };
}

function countOf(text: string, needle: string): number {
  return text.split(needle).length - 1;
}

describe('the views stay on the app origin', () => {
  it('refuses navigation away and new windows, and keeps the bridge', async () => {
    const { app, session, port } = await startOverlaySession();

    await session.evaluate('window.open("quillet://app/index.html#toolbar"); true');
    await new Promise((r) => setTimeout(r, 1000));
    expect((await listTargets(port)).filter((t) => t.type === 'page').map((t) => t.url)).toEqual(['quillet://app/index.html']);
    await session.evaluate('location.href = "https://example.com/"; true');
    await app.waitFor('Blocked navigation to https://example.com/');
    expect(await session.evaluate('location.href')).toBe('quillet://app/index.html');
    expect(await session.evaluate('typeof qt.webChannelTransport')).toBe('object');
  });

  it('puts its own page back when the view goes to about:blank', async () => {
    const { app, session } = await startOverlaySession();
    await session.evaluate('location.href = "about:blank"; true');
    await app.waitFor('Blocked navigation to about:blank');
    await eventually(
      async () => ((await session.evaluate('location.href')) === 'quillet://app/index.html' ? true : undefined),
      'the overlay page to be back',
    );
    // The page is the app again: it reaches the host through its bridge as at start-up.
    await eventually(() => (countOf(app.output, OVERLAY_READY) >= 2 ? true : undefined), 'the reloaded view to call the host');
    expect(await session.evaluate('typeof qt.webChannelTransport')).toBe('object');
  });

  it('reads no local file, even with its content policy bypassed', async () => {
    const { session } = await startOverlaySession();
    await session.send('Page.enable');
    await session.send('Page.setBypassCSP', { enabled: true });
    await session.send('Page.reload');
    await eventually(async () => ((await session.evaluate('document.readyState')) === 'complete' ? true : undefined), 'the reloaded page');
    const read = await session.evaluate<string>(`(() => {
      try {
        const r = new XMLHttpRequest();
        r.open('GET', 'file:///etc/passwd', false);
        r.send();
        return 'read: ' + r.responseText.slice(0, 4);
      } catch (e) {
        return 'refused';
      }
    })()`);
    expect(read).toBe('refused');
    const fetched = await session.evaluate<string>(
      `fetch('file:///etc/passwd').then((r) => r.text()).then((t) => 'read: ' + t.slice(0, 4), () => 'refused')`,
    );
    expect(fetched).toBe('refused');
  });
});

describe('events from the views', () => {
  it('relays the overlay-toolbar protocol and nothing the host alone sends', async () => {
    const { app, bridge } = await startWithBridge();
    await bridge.session.evaluate(`(() => {
      const b = globalThis.__e2eChannels[0].objects.bridge;
      b.emitEvent('config-changed', JSON.stringify({ shortcuts: {}, general: {} }));
      b.emitEvent('overlay-mode-changed', JSON.stringify('drawing'));
      b.emitEvent('toolbar-action', JSON.stringify({ type: 'undo' }));
      return true;
    })()`);
    await eventually(async () => ((await bridge.events('toolbar-action')).length > 0 ? true : undefined), 'the relayed toolbar action');
    expect(await bridge.events('toolbar-action')).toEqual([{ type: 'undo' }]);
    expect(await bridge.events('config-changed')).toEqual([]);
    expect(await bridge.events('overlay-mode-changed')).toEqual([]);
    expect(app.output).toContain('Dropped view event config-changed');
    expect(app.output).toContain('Dropped view event overlay-mode-changed');
  });
});
