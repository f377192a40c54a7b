// Where the toolbar window goes: the position remembered in web storage, and
// the move when the panel grows or shrinks. Logical pixels throughout.
import type { MonitorBounds } from '../shared/protocol';
import { clampInto, type Point } from '../shared/toolbarGeometry';

/** Kept from the monitor's edges when the panel's height changes. */
export const RESIZE_MARGIN = 12;
/** Smaller height changes leave the window where it is. */
export const RESIZE_MOVE_THRESHOLD = 48;
/** A bottom edge this close to the monitor's bottom limit stays anchored there. */
const BOTTOM_ANCHOR_SLACK = 16;

export const POSITION_KEY = 'quillet-toolbar-window-position-v2';
export const LEGACY_POSITION_KEY = 'quillet-toolbar-window-position';

/** Where the toolbar window's outer top-left corner was left. */
export interface ToolbarWindowPosition {
  left: number;
  top: number;
  /** Absent: "logical" under the current key, "physical" under the older one. */
  coordSpace?: 'logical' | 'physical';
}

type Store = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The record under a key: JSON with numeric `left` and `top`; anything else, or a failed read, is none. */
function readRecord(store: Store, key: string): ToolbarWindowPosition | null {
  try {
    const text = store.getItem(key);
    if (text === null) return null;
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null) return null;
    const { left, top, coordSpace } = value as Record<string, unknown>;
    if (typeof left !== 'number' || typeof top !== 'number' || !Number.isFinite(left) || !Number.isFinite(top)) return null;
    return coordSpace === 'logical' || coordSpace === 'physical' ? { left, top, coordSpace } : { left, top };
  } catch {
    return null;
  }
}

/**
 * The stored position in logical pixels, from the current key or else the
 * older one, and whether it was stored in another unit (then it is worth
 * storing again); null when neither holds one.
 */
export function readStoredPosition(store: Store, scale: number): { point: Point; converted: boolean } | null {
  const current = readRecord(store, POSITION_KEY);
  const legacy = current ? null : readRecord(store, LEGACY_POSITION_KEY);
  const record = current ?? legacy;
  if (!record) return null;
  const space = record.coordSpace ?? (current ? 'logical' : 'physical');
  if (space === 'logical') return { point: { x: record.left, y: record.top }, converted: false };
  const s = Number.isFinite(scale) && scale > 0 ? scale : 1;
  return { point: { x: record.left / s, y: record.top / s }, converted: true };
}

/** Stores a logical position under the current key and drops the older one; a failed write is skipped. */
export function storePosition(store: Store, point: Point): void {
  const record: ToolbarWindowPosition = { left: point.x, top: point.y, coordSpace: 'logical' };
  try {
    store.setItem(POSITION_KEY, JSON.stringify(record));
    store.removeItem(LEGACY_POSITION_KEY);
  } catch {
    // Storage refused: the position is simply not remembered.
  }
}

/**
 * Where the window goes when the panel's height changes from `oldHeight` to
 * `newHeight`: null to stay. A big change keeps the window on the monitor and
 * keeps its bottom edge when it sat near the monitor's bottom.
 */
export function adjustForHeight(at: Point, oldHeight: number, newHeight: number, b: MonitorBounds): Point | null {
  if (oldHeight <= 0 || newHeight <= 0 || Math.abs(newHeight - oldHeight) < RESIZE_MOVE_THRESHOLD) return null;
  const topLimit = b.top + RESIZE_MARGIN;
  const bottomLimit = b.top + b.height - RESIZE_MARGIN;
  const oldBottom = at.y + oldHeight;
  const anchored = oldBottom >= bottomLimit - BOTTOM_ANCHOR_SLACK;
  let top = at.y;
  if (newHeight > oldHeight) {
    if (anchored || at.y + newHeight > bottomLimit) top = oldBottom - newHeight;
  } else if (anchored) {
    top = oldBottom - newHeight;
  }
  top = Math.min(Math.max(top, topLimit), Math.max(topLimit, bottomLimit - newHeight));
  if (Math.abs(top - at.y) < 0.5) return null;
  return clampInto({ x: at.x, y: top }, newHeight, b, RESIZE_MARGIN);
}
