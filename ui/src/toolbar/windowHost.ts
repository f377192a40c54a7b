// The toolbar window's own geometry, through the host: read in physical
// pixels and turned into logical ones, set in logical pixels.
import { invoke } from '../shared/host';
import type { MonitorBounds } from '../shared/protocol';
import type { Point } from '../shared/toolbarGeometry';

export interface WindowGeometry {
  /** Outer top-left corner, logical. */
  x: number;
  y: number;
  /** Outer size, logical. */
  width: number;
  height: number;
  scale: number;
}

/** The window's geometry, or null when the host cannot tell. */
export async function readWindowGeometry(): Promise<WindowGeometry | null> {
  const g = await invoke('get_toolbar_window_geometry');
  if (!g) return null;
  const scale = Number.isFinite(g.scale) && g.scale > 0 ? g.scale : 1;
  return { x: g.x / scale, y: g.y / scale, width: g.width / scale, height: g.height / scale, scale };
}

export function moveWindow(p: Point): Promise<null> {
  return invoke('set_toolbar_window_geometry', { x: p.x, y: p.y });
}

export function resizeWindow(width: number, height: number): Promise<null> {
  return invoke('set_toolbar_window_geometry', { width, height });
}

/** The overlay's monitor, or null when it cannot be had (a failure counts as none). */
export async function monitorBounds(): Promise<MonitorBounds | null> {
  try {
    return await invoke('get_overlay_monitor_logical_bounds');
  } catch {
    return null;
  }
}

/** Writes a failed host call to the console; the view carries on. */
export const logFailure = (what: string) => (err: unknown) => console.error(`${what}:`, err);
