// Small waits and the shared web storage, as the toolbar uses them.

/** Longest wait for a frame: a window that is not shown draws none. */
const FRAME_FALLBACK_MS = 50;

/** Resolves after the next frame has been drawn, or after a short while when no frame comes. */
export function nextRender(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, FRAME_FALLBACK_MS);
    const frame = requestAnimationFrame(done);
    function done() {
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      resolve();
    }
  });
}

const noStorage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> = {
  getItem: () => null,
  setItem: () => {},
  removeItem: () => {},
};

/** The web storage all views share; one that cannot be had stores nothing. */
export function storage(): Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> {
  try {
    return window.localStorage ?? noStorage;
  } catch {
    return noStorage;
  }
}
