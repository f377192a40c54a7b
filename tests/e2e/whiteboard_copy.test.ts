// The overlay's own keys on the real app: W shows the white board, a drag
// draws on it, and Ctrl+C puts the board with the drawing on the clipboard.
import { describe, expect, it } from 'vitest';
import { startDrawing } from './host_bridge';
import { XDisplay, eventually, pngSize } from './x11';

const x = new XDisplay();

describe('whiteboard copy from the keyboard', () => {
  it('W then a drag then Ctrl+C: the clipboard holds a white board with the stroke', async () => {
    const { app, bridge, overlay } = await startDrawing(x, [700, 400]);
    x.key('w');
    await app.waitFor('Command set_whiteboard_mode from overlay');
    x.xdotool('mousemove', '300', '300', 'mousedown', '1');
    for (let px = 320; px <= 700; px += 20) x.xdotool('mousemove', String(px), '300');
    x.xdotool('mouseup', '1');
    await eventually(
      async () =>
        (await bridge.session.evaluate<number>(
          `(() => { const c = document.querySelector('.overlay-history'); const s = c.width / c.clientWidth;
            return c.getContext('2d').getImageData(Math.floor(500 * s), Math.floor(300 * s), 1, 1).data[3]; })()`,
        )) > 0
          ? true
          : undefined,
      'the stroke to be committed',
    );
    x.key('ctrl+c');
    await app.waitFor('Command copy_whiteboard from overlay');
    const png = await eventually(() => {
      const data = x.clipboardPng();
      return data.length > 0 && pngSize(data).width === overlay.geometry.width ? data : undefined;
    }, 'the board on the clipboard');
    const pixels = await bridge.pngPixels(png, { blank: [500, 700], ink: [500, 300] });
    expect(pixels.blank).toEqual([255, 255, 255, 255]);
    expect(pixels.ink.slice(0, 3)).not.toEqual([255, 255, 255]);
  });
});
