// Dragging the toolbar window by the panel: the window follows the pointer
// (one move per frame), kept on the overlay's monitor once its bounds are
// known; where it ends is stored and the toolbar raised above the overlay.
import { useEffect, useRef } from 'preact/hooks';
import { invoke } from '../shared/host';
import type { MonitorBounds } from '../shared/protocol';
import { clampInto, type Point } from '../shared/toolbarGeometry';
import { storage } from './frames';
import { storePosition } from './placement';
import { logFailure, monitorBounds, moveWindow, readWindowGeometry } from './windowHost';

export interface WindowDragOptions {
  /** The panel's height to keep on the monitor. */
  panelHeight(): number;
  /** A drag started (true) or ended (false). */
  onDrag(dragging: boolean): void;
  /** The ended drag's position is stored and the toolbar raised. */
  onSettled(): void;
}

export interface WindowDrag {
  /** A press on a drag handle: the primary button starts a drag. */
  start(e: PointerEvent): void;
  dragging(): boolean;
}

interface Drag {
  pointerId: number;
  /** The pointer's position inside the window when pressed. */
  grab: Point;
  screen: Point;
  bounds: MonitorBounds | null;
  target: Element;
  frame: number | null;
  moved: Promise<unknown>;
}

export function useWindowDrag(options: WindowDragOptions): WindowDrag {
  const drag = useRef<Drag | null>(null);
  const opts = useRef(options);
  opts.current = options;

  const end = () => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    if (d.frame !== null) cancelAnimationFrame(d.frame);
    try {
      if (d.target.hasPointerCapture(d.pointerId)) d.target.releasePointerCapture(d.pointerId);
    } catch {
      // The pointer is gone already.
    }
    opts.current.onDrag(false);
    void (async () => {
      await d.moved;
      const geometry = await readWindowGeometry().catch(() => null);
      if (geometry) storePosition(storage(), { x: geometry.x, y: geometry.y });
      await invoke('raise_toolbar').catch(logFailure('Failed to raise toolbar'));
      opts.current.onSettled();
    })();
  };

  const start = (e: PointerEvent) => {
    if (e.button !== 0 || drag.current) return;
    const target = e.currentTarget as Element;
    const d: Drag = {
      pointerId: e.pointerId,
      grab: { x: e.clientX, y: e.clientY },
      screen: { x: e.screenX, y: e.screenY },
      bounds: null,
      target,
      frame: null,
      moved: Promise.resolve(),
    };
    drag.current = d;
    opts.current.onDrag(true);
    try {
      target.setPointerCapture(e.pointerId);
    } catch {
      // Capture is a convenience: moves still reach the window's listener.
    }
    e.preventDefault();
    void monitorBounds().then((b) => {
      if (drag.current === d) d.bounds = b;
    });
  };

  // Window-wide moves and ends of the dragging pointer; losing the focus or the panel ends a drag.
  useEffect(() => {
    const onMove = (e: PointerEvent) => {
      const d = drag.current;
      if (!d || e.pointerId !== d.pointerId) return;
      d.screen = { x: e.screenX, y: e.screenY };
      if (d.frame !== null) return;
      d.frame = requestAnimationFrame(() => {
        d.frame = null;
        if (drag.current !== d) return;
        let to = { x: d.screen.x - d.grab.x, y: d.screen.y - d.grab.y };
        if (d.bounds) to = clampInto(to, opts.current.panelHeight(), d.bounds);
        d.moved = moveWindow(to).catch(logFailure('Failed to move toolbar window'));
      });
    };
    const onEnd = (e: PointerEvent) => {
      if (drag.current && e.pointerId === drag.current.pointerId) end();
    };
    window.addEventListener('pointermove', onMove, { passive: true });
    window.addEventListener('pointerup', onEnd);
    window.addEventListener('pointercancel', onEnd);
    window.addEventListener('blur', end);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onEnd);
      window.removeEventListener('pointercancel', onEnd);
      window.removeEventListener('blur', end);
      end();
    };
  }, []);

  return { start, dragging: () => drag.current !== null };
}
