// Size of the erase scratch buffer: it only grows, in whole 256-pixel steps.

/** Granularity, in device pixels, in which the scratch buffer grows. */
const SCRATCH_STEP = 256;

export interface Size {
  w: number;
  h: number;
}

/** The buffer size that holds `need`: each dimension kept when large enough, else rounded up to the step. */
export function grownScratchSize(current: Size, need: Size): Size {
  const grow = (cur: number, n: number) => (cur >= n ? cur : Math.ceil(n / SCRATCH_STEP) * SCRATCH_STEP);
  return { w: grow(current.w, need.w), h: grow(current.h, need.h) };
}
