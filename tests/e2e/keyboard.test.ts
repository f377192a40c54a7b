// The hotkeys follow the keyboard layout: a binding names a key by what it
// types, so after a layout change it moves to the key that now types that.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import type { RunningApp } from './app';
import { HostBridge, startWithBridge } from './host_bridge';
import { XDisplay, eventually } from './x11';

const x = new XDisplay();
let app: RunningApp | undefined;
let bridge: HostBridge | undefined;
let home: string | undefined;
afterEach(async () => {
  x.run('setxkbmap', ['us']);
  bridge?.close();
  await app?.dispose();
  if (home) rmSync(home, { recursive: true, force: true });
  app = bridge = home = undefined;
});

describe('hotkeys and the keyboard layout', () => {
  it('a binding moves with its letter when the layout changes', async () => {
    home = mkdtempSync(join(tmpdir(), 'quillet-home-'));
    const dir = join(home, '.config', 'com.quillet.app');
    mkdirSync(dir, { recursive: true });
    const shortcuts = { toggleDrawing: 'Ctrl+Shift+Z', clearDrawing: 'Ctrl+Shift+C', togglePenetration: 'Ctrl+Shift+X' };
    writeFileSync(join(dir, 'config.json'), JSON.stringify({ shortcuts }));
    x.run('setxkbmap', ['us']);
    ({ app, bridge } = await startWithBridge({ home }));
    await app.waitFor('Registered toggle_drawing shortcut: Ctrl+Shift+Z');

    // German: Z and Y trade places.
    x.run('setxkbmap', ['de']);
    await app.waitFor('Hotkeys follow the new keyboard mapping');
    x.key('ctrl+shift+y');  // the key that typed Z before the change
    await new Promise((r) => setTimeout(r, 500));
    expect(await bridge.events('overlay-mode-changed')).toEqual([]);
    x.key('ctrl+shift+z');
    const b = bridge;
    await eventually(async () => {
      const modes = await b.events('overlay-mode-changed');
      return modes.length > 0 ? modes : undefined;
    }, 'the hotkey on the German Z key');
    expect(await bridge.events('overlay-mode-changed')).toEqual(['drawing']);
  });
});
