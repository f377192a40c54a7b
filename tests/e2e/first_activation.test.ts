// The first activation right after start: the drawing hotkey, pressed as
// soon as it is registered (the overlay view may still be loading), turns
// drawing on, and the drawn pen cursor shows at the pointer without a mouse move.
import { describe, expect, it } from 'vitest';
import { startApp } from './app';
import { XDisplay, eventually, type Screenshot } from './x11';

const x = new XDisplay();
const POINTER: [number, number] = [700, 400];

/** Pixels of the pen cursor (the pen's first colour, red) around the pointer: the pencil leans up and right from its tip. */
function penCursorPixels(shot: Screenshot): number {
  let red = 0;
  for (let py = POINTER[1] - 30; py <= POINTER[1] + 10; py++)
    for (let px = POINTER[0] - 10; px <= POINTER[0] + 30; px++) {
      const [r, g, b] = shot.pixel(px, py);
      if (r > 180 && g < 90 && b < 90) red++;
    }
  return red;
}

describe('first activation after start', () => {
  it('the first hotkey is not lost, and the cursor shows at once without a mouse move', async () => {
    x.movePointer(...POINTER);
    const app = startApp();
    await app.waitFor('Registered toggle_drawing shortcut');
    x.key('ctrl+shift+d');
    // The overlay view enters drawing (it then asks where the pointer is).
    await app.waitFor('Command get_overlay_pointer_position from overlay');
    expect(app.output).toContain('Drawing mode activated');
    await eventually(() => (penCursorPixels(x.screenshot()) > 20 ? true : undefined), 'the pen cursor at the pointer');
    expect(x.pointer()).toMatchObject({ x: POINTER[0], y: POINTER[1] });
  });
});
