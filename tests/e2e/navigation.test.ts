import { afterEach, describe, expect, it } from 'vitest';
import { CdpSession, debugPort, listTargets, waitForTarget } from './cdp';
import { OVERLAY_READY, startApp, type RunningApp } from './app';

let app: RunningApp | undefined;
let session: CdpSession | undefined;
afterEach(async () => {
  session?.close();
  await app?.dispose();
  app = session = undefined;
});

describe('the views stay on the app origin', () => {
  it('refuses navigation away and new windows, and keeps the bridge', async () => {
    const port = debugPort();
    app = startApp({ env: { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` } });
    await app.waitFor(OVERLAY_READY);
    const overlay = await waitForTarget(port, (url) => url === 'quillet://app/index.html');
    session = await CdpSession.connect(overlay);

    await session.evaluate('window.open("quillet://app/index.html#toolbar"); true');
    await new Promise((r) => setTimeout(r, 1000));
    expect((await listTargets(port)).filter((t) => t.type === 'page').map((t) => t.url)).toEqual(['quillet://app/index.html']);
    await session.evaluate('location.href = "https://example.com/"; true');
    await app.waitFor('Blocked navigation to https://example.com/');
    expect(await session.evaluate('location.href')).toBe('quillet://app/index.html');
    expect(await session.evaluate('typeof qt.webChannelTransport')).toBe('object');
  });
});
