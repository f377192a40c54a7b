// A deep-colour screen (30 bits: 10 per colour) can be copied like any other.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { RunningApp } from './app';
import { HostBridge, startWithBridge } from './host_bridge';
import { XDisplay, pngSize } from './x11';

let server: ChildProcess | undefined;
let x: XDisplay;
let app: RunningApp | undefined;
let bridge: HostBridge | undefined;

beforeAll(async () => {
  let number = 160;
  while (existsSync(`/tmp/.X11-unix/X${number}`) || existsSync(`/tmp/.X${number}-lock`)) number++;
  server = spawn('Xvfb', [`:${number}`, '-screen', '0', '1280x720x30', '-nolisten', 'tcp'], { stdio: 'ignore' });
  const deadline = Date.now() + 15_000;
  while (!existsSync(`/tmp/.X11-unix/X${number}`)) {
    if (Date.now() > deadline || server.exitCode !== null) throw new Error(`Xvfb did not start on :${number}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  x = new XDisplay(`:${number}`);
});
afterAll(async () => {
  if (!server) return;
  const ended = new Promise((r) => server!.once('exit', r));
  server.kill();
  await ended;
});
afterEach(async () => {
  bridge?.close();
  await app?.dispose();
  app = bridge = undefined;
});

describe('capture on a 30-bit screen', () => {
  it('copy_screen puts the monitor on the clipboard', async () => {
    expect(x.run('xdpyinfo', []).match(/depth of root window:\s+(\d+)/)?.[1]).toBe('30');
    ({ app, bridge } = await startWithBridge({ env: { DISPLAY: x.display } }));
    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    expect(pngSize(x.clipboardPng())).toEqual({ width: 1280, height: 720 });
  });
});
