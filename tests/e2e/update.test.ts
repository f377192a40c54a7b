// Updates from a release server on 127.0.0.1 over HTTPS (its certificate
// trusted by this test's app only): a tampered package is refused and the
// running build stays; a signed one is installed over the executable and the
// restart runs it.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { describe, expect, it, onTestFinished } from 'vitest';
import { EXECUTABLE, REPO, configFolder, freshFolder } from './app';
import { startWithBridge } from './host_bridge';
import { eventually } from './x11';

/** A key pair made by minisign, and the test's certificate for 127.0.0.1. */
function makeSecrets(dir: string) {
  execFileSync('minisign', ['-G', '-W', '-p', join(dir, 'key.pub'), '-s', join(dir, 'key.sec')], { stdio: 'ignore' });
  execFileSync(
    'openssl',
    ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1',
     '-keyout', join(dir, 'tls.key'), '-out', join(dir, 'tls.crt')],
    { stdio: 'ignore' },
  );
}

function sign(dir: string, name: string, bytes: Buffer): string {
  writeFileSync(join(dir, name), bytes);
  execFileSync('minisign', ['-S', '-s', join(dir, 'key.sec'), '-m', join(dir, name), '-t', `quillet 99.0.0`], { stdio: 'ignore' });
  return readFileSync(join(dir, `${name}.minisig`), 'utf8');
}

/** Serves the files of `routes` (path to body) over HTTPS on 127.0.0.1. */
async function releaseServer(dir: string, routes: Map<string, Buffer | string>): Promise<{ server: Server; origin: string }> {
  const server = createServer({ key: readFileSync(join(dir, 'tls.key')), cert: readFileSync(join(dir, 'tls.crt')) }, (req, res) => {
    const body = routes.get(req.url ?? '');
    if (body === undefined) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Length': Buffer.byteLength(body) }).end(body);
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  onTestFinished(() => new Promise<void>((r) => server.close(() => r())));
  return { server, origin: `https://127.0.0.1:${(server.address() as AddressInfo).port}` };
}

describe('updates', () => {
  it('refuse a tampered package, then install a signed one and restart into it', async () => {
    const secrets = freshFolder('quillet-release-');
    makeSecrets(secrets);
    const install = freshFolder('quillet-install-');
    const executable = join(install, 'quillet');
    copyFileSync(EXECUTABLE, executable);
    const running = readFileSync(executable);
    const restarted = join(install, 'restarted');
    // The "new version": a script that notes it ran, with its arguments.
    const build = Buffer.from(`#!/bin/sh\necho "new build $*" > '${restarted}'\n`);

    const home = freshFolder('quillet-home-');
    mkdirSync(configFolder(home), { recursive: true });
    const key = readFileSync(join(secrets, 'key.pub')).toString('base64');
    const config = JSON.parse(readFileSync(join(REPO, 'tests', 'fixtures', 'default-config.json'), 'utf8'));
    config.general.updatePublicKey = key;
    writeFileSync(join(configFolder(home), 'config.json'), JSON.stringify(config));

    const routes = new Map<string, Buffer | string>();
    const { origin } = await releaseServer(secrets, routes);
    const signature = sign(secrets, 'quillet', build);
    routes.set('/latest.json', JSON.stringify({
      version: '99.0.0',
      notes: 'test release',
      pub_date: '2026-12-14T00:00:00Z',
      platforms: { 'linux-x86_64': { url: `${origin}/quillet`, signature } },
    }));
    const tampered = Buffer.from(build);
    tampered[tampered.length - 2] ^= 1;
    routes.set('/quillet', tampered);

    const { app, bridge } = await startWithBridge({
      executable,
      home,
      env: { QUILLET_UPDATE_MANIFEST_URL: `${origin}/latest.json`, QUILLET_UPDATE_CA_FILE: join(secrets, 'tls.crt') },
    });
    expect(await bridge.invoke('check_update')).toEqual({
      ok: true,
      value: { version: '99.0.0', notes: 'test release', pubDate: '2026-12-14T00:00:00Z' },
    });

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
    await eventually(() => (existsSync(restarted) ? true : undefined), 'the new build to run');
    expect(readFileSync(restarted, 'utf8')).toBe('new build \n');
  });
});
