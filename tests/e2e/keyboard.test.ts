// The hotkeys follow the keyboard layout: a binding names a key by what it
// types, so after a layout change it moves to the key that now types that.
import { writeFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import { homeWithConfig } from './app';
import { startWithBridge } from './host_bridge';
import { XDisplay } from './x11';

const x = new XDisplay();
afterEach(() => {
  x.run('setxkbmap', ['us']);
});

describe('hotkeys and the keyboard layout', () => {
  it('a binding moves with its letter when the layout changes', async () => {
    const shortcuts = { toggleDrawing: 'Ctrl+Shift+Z', clearDrawing: 'Ctrl+Shift+C', togglePenetration: 'Ctrl+Shift+X' };
    const { home } = homeWithConfig((file) => writeFileSync(file, JSON.stringify({ shortcuts })));
    x.run('setxkbmap', ['us']);
    const { app, bridge } = await startWithBridge({ home });
    await app.waitFor('Registered toggle_drawing shortcut: Ctrl+Shift+Z');

    // German: Z and Y trade places.
    x.run('setxkbmap', ['de']);
    await app.waitFor('Hotkeys follow the new keyboard mapping');
    x.key('ctrl+shift+y'); // the key that typed Z before the change
    await new Promise((r) => setTimeout(r, 500));
    expect(await bridge.events('overlay-mode-changed')).toEqual([]);
    x.key('ctrl+shift+z');
    await bridge.waitForModes(['drawing']);
  });
});
