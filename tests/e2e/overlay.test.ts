// The overlay on one monitor, driven like a user would: global hotkeys through
// XTest, and the host commands a view calls.
import { execFile } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { startDrawing, startWithBridge } from './host_bridge';
import { XDisplay, eventually, pngSize } from './x11';

const x = new XDisplay();

describe('overlay modes through the global hotkeys', () => {
  it('shows the overlay over the monitor one row short, takes the pointer, clicks through and hides', async () => {
    const { bridge, overlay } = await startDrawing(x, [700, 400]);
    expect(overlay.geometry).toMatchObject({ x: 0, y: 0, width: 1920, height: 1079 });
    expect(x.pointer().window).toBe(overlay.id);
    expect(await bridge.events('overlay-mode-changed')).toEqual(['drawing']);
    expect(await bridge.events('clear-drawing')).toEqual([null]);
    expect((await bridge.events('overlay-geometry-changed')).length).toBeGreaterThanOrEqual(1);

    // The view still gets pointer input while the host holds the pointer.
    await bridge.session.evaluate(
      `window.__e2eDown = []; addEventListener('pointerdown', (e) => window.__e2eDown.push([e.clientX, e.clientY]), true); true`,
    );
    x.xdotool('mousemove', '300', '200', 'click', '1');
    const downs = await eventually(async () => {
      const d = await bridge.session.evaluate<number[][]>('window.__e2eDown');
      return d.length > 0 ? d : undefined;
    }, 'a pointerdown in the overlay view');
    expect(downs).toEqual([[300, 200]]);

    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration']);
    await eventually(() => (x.pointer().window !== overlay.id ? true : undefined), 'the pointer to reach the desktop');
    expect(x.geometry(overlay.id).mapped).toBe(true);

    x.key('ctrl+shift+x');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing']);
    await eventually(() => (x.pointer().window === overlay.id ? true : undefined), 'the overlay to take the pointer again');

    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'penetration', 'drawing', 'hidden']);
    await eventually(() => (x.shownOverlay() === undefined ? true : undefined), 'every window to be hidden');
  });

  it('works with Num Lock and Caps Lock on, and a held key toggles once', async () => {
    const { bridge } = await startWithBridge();
    x.key('Num_Lock');
    x.key('Caps_Lock');
    try {
      x.key('ctrl+shift+d');
      await bridge.waitForModes(['drawing']);
    } finally {
      x.key('Num_Lock');
      x.key('Caps_Lock');
    }
    x.xdotool('keydown', 'ctrl+shift+d');
    await new Promise((r) => setTimeout(r, 1500));
    x.xdotool('keyup', 'ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'hidden']);
    await new Promise((r) => setTimeout(r, 300));
    expect(await bridge.events('overlay-mode-changed')).toEqual(['drawing', 'hidden']);
  });

  it('drops into click-through when another application takes the focus', async () => {
    const { bridge } = await startWithBridge();
    x.movePointer(700, 400);
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
    const other = execFile('xmessage', ['-geometry', '300x100+50+900', 'another application'], {
      env: { ...process.env },
    });
    try {
      const otherWindow = await eventually(() => {
        const ids = x.xdotool('search', '--name', '^xmessage$').trim();
        return ids ? Number(ids.split('\n')[0]) : undefined;
      }, 'the other application to map its window');
      await new Promise((r) => setTimeout(r, 700)); // past the drawing start's suppression
      x.xdotool('windowfocus', '--sync', String(otherWindow));
      await bridge.waitForModes(['drawing', 'penetration']);
      expect(x.shownOverlay()).toBeDefined();
    } finally {
      other.kill();
    }
  });

  it('the clear hotkey reaches the views only while the overlay is shown', async () => {
    const { bridge } = await startWithBridge();
    x.key('ctrl+shift+c');
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
    x.key('ctrl+shift+c');
    const clears = await eventually(async () => {
      const c = await bridge.events('clear-drawing');
      return c.includes(true) ? c : undefined;
    }, 'clear-drawing true');
    expect(clears).toEqual([null, true]);
  });
});

describe('capture to the clipboard', () => {
  it('copy_screen puts the monitor under the pointer on the clipboard as a PNG', async () => {
    const { bridge } = await startWithBridge();
    x.movePointer(100, 100);
    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    expect(x.clipboardTargets()).toContain('image/png');
    expect(pngSize(x.clipboardPng())).toEqual({ width: 1920, height: 1080 });
  });

  it('copy_screen hides a shown toolbar for the capture and shows it again', async () => {
    const { app, bridge } = await startWithBridge();
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
    expect(await bridge.invoke('set_toolbar_visible', { visible: true })).toEqual({ ok: true, value: null });
    const toolbarShown = () => x.quilletWindows().some((id) => x.geometry(id).mapped && x.geometry(id).width === 320);
    await eventually(() => (toolbarShown() ? true : undefined), 'the toolbar to be shown');
    const overlay = x.shownOverlay()!.id;
    const toolbar = x.quilletWindows().find((id) => x.geometry(id).width === 320)!;
    const stacking = x.stackingTopFirst();
    expect(stacking.indexOf(toolbar)).toBeLessThan(stacking.indexOf(overlay));
    expect(await bridge.invoke('copy_screen')).toEqual({ ok: true, value: null });
    expect(pngSize(x.clipboardPng())).toEqual({ width: 1920, height: 1080 });
    await eventually(() => (toolbarShown() ? true : undefined), 'the toolbar to be shown again');
    expect(app.output).not.toContain('Failed to create toolbar window');
  });

  it('copy_whiteboard puts a PNG data URL on the clipboard and reports bad ones', async () => {
    const { bridge } = await startWithBridge();
    const url = await bridge.session.evaluate<string>(
      `(() => { const c = document.createElement('canvas'); c.width = 37; c.height = 23;
        const g = c.getContext('2d'); g.fillStyle = '#fff'; g.fillRect(0, 0, 37, 23); return c.toDataURL('image/png'); })()`,
    );
    expect(await bridge.invoke('copy_whiteboard', { dataUrl: url })).toEqual({ ok: true, value: null });
    expect(pngSize(x.clipboardPng())).toEqual({ width: 37, height: 23 });

    expect(await bridge.invoke('copy_whiteboard', { dataUrl: 'abc' })).toEqual({ ok: false, error: 'Invalid data URL' });
    expect(await bridge.invoke('copy_whiteboard', { dataUrl: 'data:image/png;base64,iVBOR*w0' })).toEqual({
      ok: false,
      error: "Failed to decode whiteboard image: Invalid symbol '*', offset 5",
    });
    const text = await bridge.invoke('copy_whiteboard', {
      dataUrl: `data:text/plain;base64,${Buffer.from('not an image').toString('base64')}`,
    });
    expect(text.ok).toBe(false);
    expect(!text.ok && text.error).toMatch(/^Failed to decode whiteboard PNG: ./);
    const truncated = await bridge.invoke('copy_whiteboard', { dataUrl: url.slice(0, 60) + '=' });
    expect(truncated.ok).toBe(false);
    // The clipboard still holds the last good image.
    expect(pngSize(x.clipboardPng())).toEqual({ width: 37, height: 23 });
  });
});

describe('hostile arguments', () => {
  it('get a clamped result or an error, and the host stays responsive', async () => {
    const { app, bridge } = await startWithBridge();
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing']);
    const nul = { ok: true, value: null };
    expect(await bridge.invoke('set_toolbar_popup', { visible: true, x: -1e308, y: 1e308, height: 1e308 })).toEqual(nul);
    expect(await bridge.invoke('suppress_penetration', { durationMs: Number.MAX_SAFE_INTEGER })).toEqual(nul);
    expect(await bridge.invokeWith('suppress_penetration', '{"durationMs": -1}')).toMatchObject({ ok: false });
    expect(await bridge.invokeWith('suppress_penetration', '{"durationMs": 1.5}')).toMatchObject({ ok: false });
    // NaN and infinities cannot cross as JSON: they arrive as null.
    expect(await bridge.invokeWith('set_toolbar_popup', '{visible: true, x: NaN, y: Infinity, height: -Infinity}')).toEqual(nul);
    expect(await bridge.invoke('set_toolbar_popup', { visible: true, x: 'left', y: 5 })).toMatchObject({ ok: false });

    const huge = await bridge.invokeWith('copy_whiteboard', `{dataUrl: 'data:image/png;base64,' + 'A'.repeat(50 * 1000 * 1000)}`);
    expect(huge).toMatchObject({ ok: false });
    expect(!huge.ok && huge.error).toMatch(/^Failed to decode whiteboard PNG: /);
    const truncatedPng = `data:image/png;base64,${Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]).toString('base64')}`;
    expect(await bridge.invoke('copy_whiteboard', { dataUrl: truncatedPng })).toMatchObject({ ok: false });

    expect(await bridge.invoke('get_overlay_monitor_logical_bounds')).toEqual({
      ok: true,
      value: { left: 0, top: 0, width: 1920, height: 1080 },
    });
    x.key('ctrl+shift+d');
    await bridge.waitForModes(['drawing', 'hidden']);
    expect(app.child.exitCode).toBeNull();
  });
});
