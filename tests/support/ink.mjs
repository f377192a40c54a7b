// Counting ink in pixel data: screenshots (RGB) and canvas read-backs (RGBA).
// The function uses nothing from outside its body, so view tests can install
// its source in the page they test (see ui/tests/browser/harness.ts).

/**
 * How many pixels of `data` (8-bit channels, `channels` a pixel) `isInk` accepts;
 * it is given the pixel's red, green, blue and alpha (255 for RGB data).
 * By default ink is any pixel that is not fully transparent.
 */
export function countInk(data, isInk = (_r, _g, _b, a) => a > 0, channels = 4) {
  let inked = 0;
  for (let i = 0; i + channels <= data.length; i += channels) {
    if (isInk(data[i], data[i + 1], data[i + 2], channels === 4 ? data[i + 3] : 255)) inked++;
  }
  return inked;
}
