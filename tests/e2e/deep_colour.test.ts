// A deep-colour screen (30 bits: 10 per colour) can be copied like any other.
import { describe, expect, it } from 'vitest';
import { useDisplay } from './app';
import { startWithBridge } from './host_bridge';
import { PrivateDisplay } from './private_display';
import { pngSize } from './x11';

const x = useDisplay(() => PrivateDisplay.start({ compositor: false, screen: '1280x720x30' }));

describe('capture on a 30-bit screen', () => {
  it('copy_screen puts the monitor on the clipboard', async () => {
    expect(x.run('xdpyinfo', []).match(/depth of root window:\s+(\d+)/)?.[1]).toBe('30');
    const { bridge } = await startWithBridge();
    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    expect(pngSize(x.clipboardPng())).toEqual({ width: 1280, height: 720 });
  });
});
