// Fitting the toolbar window to the panel: the window takes the panel's
// width and rendered height, and a big height change moves it so that it
// stays on the monitor (keeping its bottom edge near the monitor's bottom).
// Runs when asked, when the host has placed the window, and one frame after
// the panel's size changes; a newer fit supersedes one still waiting.
import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { listen } from '../shared/host';
import { MIN_PANEL_HEIGHT, PANEL_WIDTH } from '../shared/toolbarGeometry';
import { nextRender, storage } from './frames';
import { adjustForHeight, storePosition } from './placement';
import { logFailure, monitorBounds, moveWindow, readWindowGeometry, resizeWindow } from './windowHost';

export interface WindowFitOptions {
  /** A pinned toolbar stores where a height change moved it. */
  pinned: boolean;
  /** The last known panel height, the old height when the window's own cannot be read. */
  panelHeight: number;
  /** The window was fitted to this panel height. */
  onPanelHeight(height: number): void;
  /** A fit has finished. */
  onFitted(): void;
}

/** Returns the fit, to run after the first layout and whenever the panel changes its presentation. */
export function useWindowFit(panelRef: RefObject<HTMLElement>, options: WindowFitOptions): () => void {
  const generation = useRef(0);
  const opts = useRef(options);
  opts.current = options;

  const fit = async () => {
    const gen = ++generation.current;
    await nextRender();
    const panel = panelRef.current;
    if (gen !== generation.current || !panel) return;
    const geometry = await readWindowGeometry().catch(() => null);
    const oldHeight = geometry && geometry.height >= MIN_PANEL_HEIGHT ? geometry.height : opts.current.panelHeight;
    const newHeight = Math.ceil(panel.getBoundingClientRect().height);
    if (newHeight > 0) {
      opts.current.onPanelHeight(newHeight);
      await resizeWindow(PANEL_WIDTH, newHeight).catch(logFailure('Failed to size toolbar window'));
    }
    if (geometry) {
      const bounds = await monitorBounds();
      const to = bounds && adjustForHeight({ x: geometry.x, y: geometry.y }, oldHeight, newHeight, bounds);
      if (to) {
        await moveWindow(to).catch(logFailure('Failed to move toolbar window'));
        if (opts.current.pinned) storePosition(storage(), to);
      }
    }
    opts.current.onFitted();
  };

  useEffect(() => {
    const stopPositioned = listen('toolbar-window-positioned', () => void fit());
    // Refit one frame after the panel's size changes; changes within a frame count once.
    let frame: number | null = null;
    let observedHeight: number | null = null;
    const observer = new ResizeObserver(([entry]) => {
      // The first report is the mounted size, which the first fit takes care of.
      const first = observedHeight === null;
      observedHeight = entry.contentRect.height;
      if (first || frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        void fit();
      });
    });
    if (panelRef.current) observer.observe(panelRef.current);
    return () => {
      generation.current++;
      if (frame !== null) cancelAnimationFrame(frame);
      observer.disconnect();
      stopPositioned();
    };
  }, []);

  return () => void fit();
}
