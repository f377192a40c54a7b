// Places the erased actions of one batch side by side in the scratch buffer,
// in shelves. Each slot lies up and to the left of (or at) the device position
// its action is copied to: the drawing is then shifted by whole pixels towards
// the origin, which maps every coordinate exactly, so the action rasterises the
// same in any slot.

export interface Slot {
  x: number;
  y: number;
}

interface Shelf {
  y: number;
  h: number;
  /** Where the next slot on this shelf starts. */
  x: number;
}

export class SlotPacker {
  private shelves: Shelf[] = [];
  private bottom = 0;

  constructor(
    private width: number,
    private height: number,
  ) {}

  get empty(): boolean {
    return this.shelves.length === 0;
  }

  /** Empties the packer, for a buffer of the given size. */
  reset(width: number, height: number): void {
    this.width = width;
    this.height = height;
    this.shelves = [];
    this.bottom = 0;
  }

  /**
   * A free w × h slot at or above-left of device position (dx, dy); null
   * when there is none. The first slot is the origin whatever the position
   * (where a single action is always drawn).
   */
  place(w: number, h: number, dx: number, dy: number): Slot | null {
    if (w > this.width || h > this.height) return null;
    for (const s of this.shelves) {
      if (s.h >= h && s.y <= dy && s.x <= dx && s.x + w <= this.width) {
        const slot = { x: s.x, y: s.y };
        s.x += w;
        return slot;
      }
    }
    const y = this.bottom;
    if (y + h > this.height || (!this.empty && (y > dy || dx < 0))) return null;
    this.shelves.push({ y, h, x: w });
    this.bottom = y + h;
    return { x: 0, y };
  }
}
