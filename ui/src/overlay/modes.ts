// The overlay's mode as the host announces it (hidden, drawing,
// click-through) with the whiteboard flag, and what each change does to the
// drawing, the pointer, the toolbar popup and the cursor.
import { emit, invoke } from '../shared/host';
import { journal } from '../shared/journal';
import type { EntryMode } from '../shared/config';
import type { OverlayMode, PointerPosition } from '../shared/protocol';
import type { CursorPolicy } from './cursorPolicy';
import type { Engine } from './engine/engine';
import type { OverlayLayout } from './layout';
import type { PointerInput } from './pointer';
import type { ToolbarPopup } from './toolbarPopup';

/** What a mode change acts on. */
export interface ModesHost {
  readonly engine: Engine;
  readonly layout: OverlayLayout;
  readonly pointer: PointerInput;
  readonly popup: ToolbarPopup;
  readonly cursor: CursorPolicy;
  /** The drawing stays when the overlay is hidden. */
  preserveDrawings(): boolean;
  defaultEntryMode(): EntryMode;
  closeTextBox(): void;
  /** Saves a pending width change at once. */
  flushWidths(): void;
  /** Enters whiteboard mode as the default entry mode asks. */
  enterWhiteboard(): void;
  refreshCursor(): void;
  /** Sends the state to the toolbar (always when `force`d). */
  syncToolbar(force: boolean): void;
  /** The view has been torn down. */
  stopped(): boolean;
}

function isPointerPosition(v: unknown): v is PointerPosition {
  const p = v as PointerPosition | null;
  return !!p && [p.x, p.y, p.screenX, p.screenY].every((n) => typeof n === 'number' && Number.isFinite(n));
}

function syncWhiteboardOff(): void {
  invoke('set_whiteboard_mode', { active: false }).catch((err) => console.error('Failed to sync whiteboard mode:', err));
}

export class OverlayModes {
  /** The white board lies under the drawings. */
  whiteboard = false;
  private current: OverlayMode = 'hidden';
  private waiters: (() => void)[] = [];
  /** Counts entries into drawing mode, so that the late answer of an earlier one is left alone. */
  private entries = 0;

  constructor(private readonly host: ModesHost) {}

  get mode(): OverlayMode {
    return this.current;
  }

  get drawing(): boolean {
    return this.current === 'drawing';
  }

  get penetration(): boolean {
    return this.current === 'penetration';
  }

  /** Drawing or click-through: the host shows the overlay. */
  get visible(): boolean {
    return this.current !== 'hidden';
  }

  /** Resolves after the next mode announcement has been handled, or after the timeout. */
  nextChange(timeoutMs: number): Promise<void> {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== done);
        resolve();
      };
      const timer = setTimeout(done, timeoutMs);
      this.waiters.push(done);
    });
  }

  /** "overlay-mode-changed": an unknown payload is ignored. */
  onChanged(payload: unknown): void {
    if (payload !== 'hidden' && payload !== 'drawing' && payload !== 'penetration') return;
    try {
      this.apply(payload);
    } finally {
      for (const wake of [...this.waiters]) wake();
    }
  }

  private apply(m: OverlayMode): void {
    const { engine, pointer, popup, cursor } = this.host;
    const prev = this.current;
    this.current = m;
    journal.session('overlay mode changed', { from: prev, to: m });
    this.host.closeTextBox();
    if (m === 'drawing') {
      cursor.ready = false;
      this.host.layout.settler.invalidate();
    } else if (m === 'hidden') {
      cursor.ready = true;
    }
    pointer.listenWindow(m !== 'hidden');

    if (m === 'hidden') {
      pointer.gestures.finish('cancel');
      this.host.flushWidths();
      pointer.toolbar.clear();
      popup.shown = false;
      this.whiteboard = false;
      syncWhiteboardOff();
      if (this.host.preserveDrawings()) {
        engine.clearSelection();
      } else {
        engine.hardReset();
        journal.session('canvas hard reset', { reason: 'exit-drawing' });
      }
      engine.releaseGestureSurfaces();
    } else if (m === 'drawing') {
      pointer.toolbar.clear();
      if (prev === 'hidden') {
        if (!popup.pinned) popup.shown = false;
        engine.currentTool = 'pen';
        if (this.host.defaultEntryMode() === 'whiteboard') {
          this.host.enterWhiteboard();
        } else {
          this.whiteboard = false;
          syncWhiteboardOff();
        }
      }
      void this.finishDrawingEntry(prev);
    } else {
      pointer.gestures.finish('cancel');
      engine.clearSelection();
    }
    this.host.refreshCursor();
    this.host.syncToolbar(true);
  }

  /**
   * The part of entering drawing mode that waits. The layout settles on its
   * own (presses wait for it); the sprite does not need it, as it is placed
   * in window coordinates. With a pointer position already known the cursor
   * is shown there at once; the host's answer then moves it, unless an event
   * of the view has reported a newer position meanwhile.
   */
  private async finishDrawingEntry(prev: OverlayMode): Promise<void> {
    const { pointer } = this.host;
    const entry = ++this.entries;
    void this.host.layout.settle();
    const seq = pointer.positionSeq;
    if (pointer.positionKnown) this.showCursor();
    let pos: unknown = null;
    try {
      pos = await invoke('get_overlay_pointer_position');
    } catch (err) {
      console.error('Failed to seed pointer position:', err);
    }
    if (this.host.stopped() || entry !== this.entries) return;
    if (isPointerPosition(pos) && pointer.positionSeq === seq) {
      pointer.seed({ x: pos.x, y: pos.y }, { x: pos.screenX, y: pos.screenY });
    }
    this.showCursor();
    emit('overlay-pointer-screen', { ...pointer.lastScreen });
    if (prev !== 'penetration') this.host.popup.placeAgain();
  }

  private showCursor(): void {
    const { cursor, pointer } = this.host;
    cursor.ready = true;
    this.host.refreshCursor();
    cursor.moveSprite(pointer.lastClient.x, pointer.lastClient.y);
  }
}
