// Updates from a release server on 127.0.0.1 over HTTPS (its certificate
// trusted by this test's app only): a signed old build offered as new and a
// tampered package are refused and the running build stays; a signed one is
// installed over the executable and the restart runs it. A trickling or
// endless package ends without taking the app's memory, and the settings
// window checks again when shown an hour later.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { describe, expect, it, onTestFinished } from 'vitest';
import { StatusNotifierWatcher } from '../support/tray_host.mjs';
import { EXECUTABLE, REPO, configFolder, freshFolder, useDisplay } from './app';
import { CdpSession, waitForTarget } from './cdp';
import { startWithBridge } from './host_bridge';
import { PrivateDisplay } from './private_display';
import { SessionBus } from './session_bus';
import { eventually, type XDisplay } from './x11';
import { projectVersion } from '../../ui/projectVersion';

const PLATFORM = 'linux-x86_64';

/** A minisign key pair in `dir` ("key.pub", "key.sec"); answers the public key file's Base64. */
function makeKeys(dir: string): string {
  execFileSync('minisign', ['-G', '-W', '-p', join(dir, 'key.pub'), '-s', join(dir, 'key.sec')], { stdio: 'ignore' });
  return readFileSync(join(dir, 'key.pub')).toString('base64');
}

/** The channel's key pair, and the test's certificate for 127.0.0.1. */
function makeSecrets(dir: string) {
  makeKeys(dir);
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'rsa:2048',
      '-nodes',
      '-days',
      '1',
      '-subj',
      '/CN=127.0.0.1',
      '-addext',
      'subjectAltName=IP:127.0.0.1',
      '-keyout',
      join(dir, 'tls.key'),
      '-out',
      join(dir, 'tls.crt'),
    ],
    { stdio: 'ignore' },
  );
}

/** The signature of `bytes`, its trusted comment naming them as Quillet `version` for this platform. */
function sign(dir: string, name: string, bytes: Buffer, version: string): string {
  writeFileSync(join(dir, name), bytes);
  execFileSync('minisign', ['-S', '-s', join(dir, 'key.sec'), '-m', join(dir, name), '-t', `quillet ${version} ${PLATFORM}`], {
    stdio: 'ignore',
  });
  return readFileSync(join(dir, `${name}.minisig`), 'utf8');
}

type Route = Buffer | string | ((req: IncomingMessage, res: ServerResponse) => void);

/** Serves `routes` (path to body, or to a handler) over HTTPS on 127.0.0.1; `requests` lists the paths asked for. */
async function releaseServer(dir: string, routes: Map<string, Route>) {
  const requests: string[] = [];
  const server: Server = createServer({ key: readFileSync(join(dir, 'tls.key')), cert: readFileSync(join(dir, 'tls.crt')) }, (req, res) => {
    requests.push(req.url ?? '');
    const route = routes.get(req.url ?? '');
    if (route === undefined) res.writeHead(404).end();
    else if (typeof route === 'function') route(req, res);
    else res.writeHead(200, { 'Content-Length': Buffer.byteLength(route) }).end(route);
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  onTestFinished(() => {
    server.closeAllConnections();
    return new Promise<void>((r) => server.close(() => r()));
  });
  return { requests, origin: `https://127.0.0.1:${(server.address() as AddressInfo).port}` };
}

function manifest(version: string, url: string, signature: string): string {
  return JSON.stringify({
    version,
    notes: 'test release',
    pub_date: '2026-12-14T00:00:00Z',
    platforms: { [PLATFORM]: { url, signature } },
  });
}

/**
 * A release channel of the test's own: keys, a server, an installed copy of
 * Quillet whose config.json names the channel's key by hand, and the "new
 * version" (a script that notes it ran, with its arguments).
 */
async function releaseChannel() {
  const secrets = freshFolder('quillet-release-');
  makeSecrets(secrets);
  const install = freshFolder('quillet-install-');
  const executable = join(install, 'quillet');
  copyFileSync(EXECUTABLE, executable);
  const restarted = join(install, 'restarted');
  const build = Buffer.from(`#!/bin/sh\necho "new build $*" > '${restarted}'\n`);

  const home = freshFolder('quillet-home-');
  mkdirSync(configFolder(home), { recursive: true });
  const key = readFileSync(join(secrets, 'key.pub')).toString('base64');
  const config = JSON.parse(readFileSync(join(REPO, 'tests', 'fixtures', 'default-config.json'), 'utf8'));
  config.general.updatePublicKey = key;
  const configFile = join(configFolder(home), 'config.json');
  writeFileSync(configFile, JSON.stringify(config));

  const routes = new Map<string, Route>();
  const { requests, origin } = await releaseServer(secrets, routes);
  const env = { QUILLET_UPDATE_MANIFEST_URL: `${origin}/latest.json`, QUILLET_UPDATE_CA_FILE: join(secrets, 'tls.crt') };
  return { secrets, install, executable, restarted, build, home, key, configFile, routes, requests, origin, env };
}

/** The resident memory of a process, in bytes. */
function residentBytes(pid: number): number {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m);
  return Number(line![1]) * 1024;
}

/** The settings window's X window once it is shown. */
function shownSettingsWindow(x: XDisplay): number | undefined {
  try {
    const ids = x.xdotool('search', '--name', '^Quillet Settings$').trim().split('\n').filter(Boolean).map(Number);
    return ids.find((id) => x.geometry(id).mapped);
  } catch {
    return undefined;
  }
}

describe('updates', () => {
  const x = useDisplay(() => PrivateDisplay.start({ compositor: true }));

  it('refuse a signed old build offered as new and a tampered package, keep the hand-set key, then install a signed one and restart into it', async () => {
    const channel = await releaseChannel();
    const { routes, origin, build, executable, install } = channel;
    const running = readFileSync(executable);
    // A correctly signed build of an older version, offered as 99.0.0.
    routes.set('/latest.json', manifest('99.0.0', `${origin}/old`, sign(channel.secrets, 'old', build, '2.9.0')));
    routes.set('/old', build);

    const { app, bridge } = await startWithBridge({ executable, home: channel.home, env: channel.env });
    expect(await bridge.invoke('check_update')).toEqual({
      ok: false,
      error: 'refused release 99.0.0: it is signed as version 2.9.0, not as the 99.0.0 the manifest offers',
    });
    expect(channel.requests).not.toContain('/old');

    routes.set('/latest.json', manifest('99.0.0', `${origin}/quillet`, sign(channel.secrets, 'quillet', build, '99.0.0')));
    expect(await bridge.invoke('check_update')).toEqual({
      ok: true,
      value: { version: '99.0.0', notes: 'test release', pubDate: '2026-12-14T00:00:00Z' },
    });

    // The views never see the hand-set key, and cannot plant one of their own.
    const config = (await bridge.invoke('get_config')) as { ok: true; value: { general: Record<string, unknown> } };
    expect(config.value.general).not.toHaveProperty('updatePublicKey');
    const planted = makeKeys(freshFolder('quillet-planted-'));
    expect(await bridge.invoke('save_general_field', { key: 'updatePublicKey', value: planted })).toEqual({
      ok: true,
      value: { ok: false, code: 'not-writable', key: 'updatePublicKey' },
    });
    expect(JSON.parse(readFileSync(channel.configFile, 'utf8')).general.updatePublicKey).toBe(channel.key);

    const tampered = Buffer.from(build);
    tampered[tampered.length - 2] ^= 1;
    routes.set('/quillet', tampered);
    const refused = await bridge.invoke('download_and_install_update');
    expect(refused).toEqual({ ok: false, error: "the update's signature does not verify: the signature does not match the file" });
    await app.waitFor('Update install failed: the update');
    expect(readFileSync(executable).equals(running)).toBe(true);
    expect(existsSync(join(install, 'quillet-99.0.0'))).toBe(false);
    expect(await app.endedWithin(200)).toBe('still running');

    routes.set('/quillet', build);
    expect(await bridge.invoke('download_and_install_update')).toEqual({ ok: true, value: null });
    expect(readFileSync(executable).equals(build)).toBe(true);
    const all = (await bridge.events('update-download')) as { event: string; chunkLength?: number }[];
    // This download's events: the refused one before it had its own.
    const events = all.slice(all.map((e) => e.event).lastIndexOf('Started'));
    expect(events.at(0)).toEqual({ event: 'Started', contentLength: build.length });
    expect(events.at(-1)).toEqual({ event: 'Finished' });
    expect(events.filter((e) => e.event === 'Progress').reduce((n, e) => n + (e.chunkLength ?? 0), 0)).toBe(build.length);

    void bridge.invoke('restart_app');
    expect(await app.exit).toEqual({ code: 0, signal: null });
    await eventually(() => (existsSync(channel.restarted) ? true : undefined), 'the new build to run');
    expect(readFileSync(channel.restarted, 'utf8')).toBe('new build \n');
  });

  it('end an endless package at once and a trickling one at its time allowed, answering other commands meanwhile', async () => {
    const channel = await releaseChannel();
    const { routes, origin, build } = channel;
    routes.set('/latest.json', manifest('99.0.0', `${origin}/quillet`, sign(channel.secrets, 'quillet', build, '99.0.0')));
    const { app, bridge } = await startWithBridge({ executable: channel.executable, home: channel.home, env: channel.env });
    expect((await bridge.invoke('check_update')).ok).toBe(true);
    const before = residentBytes(app.child.pid!);

    // Chunks with no announced length for as long as the app reads them.
    routes.set('/quillet', (_req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      const chunk = Buffer.alloc(1 << 20, 0x71);
      const more = () => {
        while (!res.destroyed && res.write(chunk));
      };
      res.on('drain', more);
      more();
    });
    expect(await bridge.invoke('download_and_install_update')).toEqual({
      ok: false,
      error: "could not download the update: the server did not announce the file's size",
    });
    expect(residentBytes(app.child.pid!) - before).toBeLessThan(64 << 20);

    // An announced size, then one byte a second: no stall, but no end either.
    routes.set('/quillet', (_req, res) => {
      res.writeHead(200, { 'Content-Length': 1000 });
      const tick = setInterval(() => res.write('t'), 1000);
      res.on('close', () => clearInterval(tick));
    });
    const trickle = bridge.invoke('download_and_install_update');
    await eventually(() => (channel.requests.filter((r) => r === '/quillet').length === 2 ? true : undefined), 'the second download');
    // The other commands, a check included, answer while the download runs.
    expect((await bridge.invoke('get_config')).ok).toBe(true);
    expect((await bridge.invoke('check_update')).ok).toBe(true);
    // 60 s, and 1000 bytes at 32 KiB/s.
    expect(await trickle).toEqual({ ok: false, error: 'could not download the update: the transfer did not finish within 60030 ms' });
    expect(await app.endedWithin(200)).toBe('still running');
  }, 120_000);

  it('check again quietly when the settings window is shown an hour after the last check', async () => {
    const channel = await releaseChannel();
    const { routes, origin, build } = channel;
    // This very version: nothing newer yet.
    const running = projectVersion();
    routes.set('/latest.json', manifest(running, `${origin}/quillet`, 'never read'));
    const bus = await SessionBus.start();
    onTestFinished(() => bus.stop());
    const watcher = await StatusNotifierWatcher.start(bus.address);
    onTestFinished(() => watcher.stop());
    const { port } = await startWithBridge({
      executable: channel.executable,
      home: channel.home,
      env: { ...channel.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    });
    await watcher.item();

    await watcher.click('About');
    const view = await CdpSession.connect(await waitForTarget(port, (url) => url === 'quillet://app/index.html#settings/about'));
    onTestFinished(() => view.close());
    const shown = () => view.evaluate<string | null>("document.querySelector('[data-update]')?.dataset.update ?? null");
    await eventually(async () => ((await shown()) === 'up-to-date' ? true : undefined), 'the first check');
    const manifestRequests = () => channel.requests.filter((r) => r === '/latest.json').length;
    expect(manifestRequests()).toBe(1);

    // A release comes out; the window is closed (hidden) and shown again an hour later.
    routes.set('/latest.json', manifest('99.0.0', `${origin}/quillet`, sign(channel.secrets, 'quillet', build, '99.0.0')));
    const id = await eventually(() => shownSettingsWindow(x), 'the settings window');
    x.run('/usr/bin/python3', [join(REPO, 'tests', 'support', 'close_window.py'), String(id)]);
    await eventually(
      async () => ((await view.evaluate<string>('document.visibilityState')) === 'hidden' ? true : undefined),
      'the page to hide',
    );
    await view.evaluate('{ const real = Date.now; Date.now = () => real() + 61 * 60 * 1000; }');
    await watcher.click('About');
    await eventually(async () => ((await shown()) === 'available' ? true : undefined), 'the check on showing');
    expect(manifestRequests()).toBe(2);
  });

  it('log a quiet check that cannot reach the release host as a debug line', async () => {
    const channel = await releaseChannel();
    // A port nothing listens on.
    const env = { ...channel.env, QUILLET_UPDATE_MANIFEST_URL: 'https://127.0.0.1:9/latest.json' };
    const { app, bridge } = await startWithBridge({ executable: channel.executable, home: channel.home, env });
    expect((await bridge.invoke('check_update', { quiet: true })).ok).toBe(false);
    await app.waitFor(/debug\] Quiet update check failed: could not fetch the update manifest: /);
    expect(app.output).not.toMatch(/Update check failed/);
  });
});
