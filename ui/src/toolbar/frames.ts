// Small waits and the shared web storage, as the toolbar uses them.

/** Longest wait for a frame while the page is shown (a frame may still not come). */
const FRAME_FALLBACK_MS = 50;

/**
 * Resolves after the next frame has been drawn, or after a short while when
 * no frame comes. A hidden page draws no frames: its render is done once the
 * current task (and the renders it queued) has run, so it waits no longer.
 */
export function nextRender(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, document.visibilityState === 'hidden' ? 0 : FRAME_FALLBACK_MS);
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
