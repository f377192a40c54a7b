// Whether the pointer is over the toolbar panel, as told to the overlay:
// recomputed from the last pointer position in the window, and sent only
// when it changes.
import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import type { Point } from '../shared/toolbarGeometry';

export interface PanelHover {
  /** Sends a hover value unless it is the last one sent. */
  report(over: boolean): void;
  /** Recomputes the value from the last pointer position; false until laid out. */
  sync(): void;
  /** The panel has been laid out: from now on its rectangle counts. */
  laidOut(): void;
}

export function usePanelHover(panelRef: RefObject<HTMLElement>, onPanelHover: (over: boolean) => void): PanelHover {
  const laidOut = useRef(false);
  const last = useRef<boolean | null>(null);
  // None before the pointer has been in the window: the panel's corner is the window's, so a
  // made-up (0, 0) would count as a hover on the first layout.
  const pointer = useRef<Point | null>(null);
  const send = useRef(onPanelHover);
  send.current = onPanelHover;

  const report = (over: boolean) => {
    if (last.current === over) return;
    last.current = over;
    send.current(over);
  };

  const sync = () => {
    const panel = panelRef.current;
    if (!laidOut.current || !panel) {
      report(false);
      return;
    }
    const r = panel.getBoundingClientRect();
    const p = pointer.current;
    report(!!p && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom);
  };

  // Every pointer move in the window counts, over the panel or not; the panel going reports false.
  useEffect(() => {
    const onMove = (e: PointerEvent) => {
      pointer.current = { x: e.clientX, y: e.clientY };
      sync();
    };
    window.addEventListener('pointermove', onMove, { passive: true });
    return () => {
      window.removeEventListener('pointermove', onMove);
      report(false);
    };
  }, []);

  return {
    report,
    sync,
    laidOut: () => {
      laidOut.current = true;
      sync();
    },
  };
}
