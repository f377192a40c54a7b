// The overlay's user operations, one set shared by the key map and the
// toolbar: tools and their tips, colours, cursor styles and the eraser mode
// (persisted), history, selection, the whiteboard, click-through, copying
// and leaving drawing.
import type { CrosshairCursorStyle, GeneralConfig, PenCursorStyle } from '../shared/config';
import { saveGeneralField } from '../shared/generalField';
import { invoke } from '../shared/host';
import { t } from '../shared/i18n';
import { journal } from '../shared/journal';
import { PALETTE } from '../shared/tools';
import type { CursorStyles } from './cursorPolicy';
import type { Engine } from './engine/engine';
import type { StampCounters } from './engine/stamps';
import { toolTraits } from './engine/tools';
import type { ToolId } from './engine/types';
import type { GestureEnd } from './gestures/gesture';
import type { Toast } from './toast';

/** The board under the drawings in whiteboard mode, on screen and in its copied image. */
export const WHITEBOARD_COLOR = '#FFFFFF';

/** After the decorations are hidden for a screen copy: frames to wait, then this much longer, so they are off the screen. */
const COPY_SETTLE_FRAMES = 2;
const COPY_SETTLE_MS = 32;

/** How long the hint of the first text-tool selection stays: it is read, not glanced at. */
const TEXT_HINT_MS = 3000;

export type Reason = 'keyboard' | 'toolbar';
export type CopyReason = Reason | 'unknown';

/** The palette colour one step from `current` (wrapping); the first one when `current` is not in it. */
export function cycledColor(current: string, direction: 1 | -1): string {
  const i = PALETTE.indexOf(current as (typeof PALETTE)[number]);
  if (i < 0) return PALETTE[0];
  return PALETTE[(i + direction + PALETTE.length) % PALETTE.length];
}

/** Tools whose drawn cursor is the crosshair (or its dot). */
export function inCrosshairGroup(tool: ToolId): boolean {
  return toolTraits(tool).sprite === 'crosshair';
}

/** What the operations need of the view. */
export interface ActionsHost {
  readonly engine: Engine;
  readonly toast: Toast;
  readonly stamps: StampCounters;
  /** The sprite styles; cycling one changes it here. */
  readonly cursorStyles: CursorStyles;
  /** A stroke, a drag, a marquee, or a press holding the pointer. */
  gestureInProgress(): boolean;
  /** Ends the pointer's gesture at once. */
  finishGesture(how: GestureEnd): void;
  commitTextBox(): void;
  closeTextBox(): void;
  whiteboard(): boolean;
  setWhiteboard(on: boolean): void;
  /** The drawing stays when the overlay is hidden. */
  preserveDrawings(): boolean;
  /** The drawing stays when whiteboard mode is entered or left. */
  whiteboardPreserveDrawings(): boolean;
  /** Hides the text box, the toast and the cursor during a screen capture. */
  setCopying(on: boolean): void;
  penetration(): boolean;
  /** Drawing or click-through mode: the host shows the overlay. */
  overlayVisible(): boolean;
  refreshCursor(): void;
  /** Sends the state to the toolbar when it changed. */
  syncState(): void;
}

/**
 * Saves one cycled choice in the background; a failure goes to the console as
 * `consoleText` and to the journal as "{what} save failed" with `detail`.
 */
function persistChoice<K extends keyof GeneralConfig>(
  key: K,
  value: GeneralConfig[K],
  what: string,
  consoleText: string,
  detail: Record<string, unknown>,
): void {
  saveGeneralField(key, value).catch((err) => {
    console.error(`${consoleText}:`, err);
    journal.action(`${what} save failed`, { ...detail, error: errorText(err) }, 'error');
  });
}

function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

export class OverlayActions {
  /** The text tool has been chosen before (its first choice says how to place text). */
  private textHinted = false;
  /** A copy runs; a second one is a logged no-op. */
  private copyInProgress = false;

  constructor(private readonly v: ActionsHost) {}

  // ---- tools and their tips ----

  /**
   * Picks a tool as a key or the toolbar does: picking the current stamp,
   * pen, eraser or crosshair tool again cycles its kind, cursor style or
   * mode; otherwise the tool is selected and its tip shown.
   */
  chooseTool(tool: ToolId, reason: Reason): void {
    const again = this.v.engine.currentTool === tool;
    if (tool === 'stamp') {
      if (again) this.cycleStampKind();
      else this.select(tool, () => this.showStampTip());
    } else if (tool === 'pen') {
      if (again) this.cyclePenCursorStyle(reason);
      else this.select(tool, () => this.showPenTip());
    } else if (tool === 'eraser') {
      if (again) this.cycleEraserMode(reason);
      else this.select(tool, () => this.showEraserTip());
    } else if (inCrosshairGroup(tool)) {
      if (again) this.cycleCrosshairCursorStyle(reason);
      else this.select(tool, () => this.showCrosshairTip());
    } else if (tool === 'text' && !this.textHinted) {
      // A single press with the text tool does nothing: the first choice says what does.
      this.textHinted = true;
      this.select(tool, () => this.v.toast.showMessage(`${t('tools.text')} · ${t('textBox.placeHint')}`, TEXT_HINT_MS));
    } else {
      this.select(tool, () => this.v.toast.showTool(tool));
    }
  }

  private select(tool: ToolId, tip: () => void): void {
    this.v.engine.currentTool = tool;
    tip();
  }

  showPenTip(): void {
    const style = this.v.cursorStyles.pen === 'pen' ? 'tools.penCursorPen' : 'tools.penCursorDot';
    this.v.toast.showMessage(`${t('tools.pen')} · ${t(style)}`);
  }

  showEraserTip(): void {
    const mode = this.v.engine.eraserMode === 'object' ? 'settings.eraserModeObject' : 'settings.eraserModeStroke';
    this.v.toast.showMessage(`${t('tools.eraser')} · ${t(mode)}`);
  }

  showCrosshairTip(): void {
    const tool = this.v.engine.currentTool;
    const name = inCrosshairGroup(tool) ? `tools.${tool}` : 'tools.arrow';
    const style = this.v.cursorStyles.crosshair === 'crosshair' ? 'tools.crosshairCursorCrosshair' : 'tools.crosshairCursorDot';
    this.v.toast.showMessage(`${t(name)} · ${t(style)}`);
  }

  showStampTip(): void {
    this.v.toast.showMessage(t(this.v.stamps.kind === 'number' ? 'tools.stampNumber' : 'tools.stampLetter'));
  }

  cycleStampKind(): void {
    this.v.stamps.toggleKind();
    this.showStampTip();
  }

  /** Selects the stamp tool and restarts the current kind's counter; says which kind and what comes next. */
  resetStampCounter(): { kind: string; next: string } {
    this.v.engine.currentTool = 'stamp';
    const next = this.v.stamps.reset();
    this.v.toast.showMessage(t('tools.stampReset', { label: next }));
    return { kind: this.v.stamps.kind, next };
  }

  cyclePenCursorStyle(reason: Reason): void {
    const style: PenCursorStyle = this.v.cursorStyles.pen === 'pen' ? 'dot' : 'pen';
    this.v.cursorStyles.pen = style;
    this.v.refreshCursor();
    this.showPenTip();
    journal.action('pen cursor style cycled', { style, reason });
    persistChoice('penCursorStyle', style, 'pen cursor style', 'Failed to save pen cursor style', { style });
  }

  cycleCrosshairCursorStyle(reason: Reason): void {
    const style: CrosshairCursorStyle = this.v.cursorStyles.crosshair === 'crosshair' ? 'dot' : 'crosshair';
    this.v.cursorStyles.crosshair = style;
    this.v.refreshCursor();
    this.showCrosshairTip();
    journal.action('crosshair cursor style cycled', { style, reason });
    persistChoice('crosshairCursorStyle', style, 'crosshair cursor style', 'Failed to save crosshair cursor style', { style });
  }

  cycleEraserMode(reason: Reason): void {
    const mode = this.v.engine.eraserMode === 'stroke' ? 'object' : 'stroke';
    this.v.engine.setEraserMode(mode);
    this.showEraserTip();
    journal.action('eraser mode cycled', { mode, reason });
    persistChoice('eraserMode', mode, 'eraser mode', 'Failed to save eraser mode', { mode });
  }

  // ---- colour ----

  cycleColor(direction: 1 | -1): void {
    this.setColor(cycledColor(this.v.engine.currentColor, direction));
  }

  setColor(color: string): void {
    this.v.engine.currentColor = color;
    this.v.toast.showColor(color);
  }

  // ---- history and selection ----

  /**
   * History changes never run inside a gesture: one under way is ended
   * first (what it made is kept and recorded), so the change applies to a
   * scene and an index that no gesture still holds.
   */
  private endGesture(): void {
    if (this.v.gestureInProgress()) this.v.finishGesture('end');
  }

  undo(): void {
    this.endGesture();
    this.v.engine.undo();
  }

  redo(): void {
    this.endGesture();
    this.v.engine.redo();
  }

  clearAll(): void {
    this.endGesture();
    this.v.engine.clearAll();
  }

  /** Selected actions, an open marquee, or a drag with the `select` tool. */
  hasSelection(): boolean {
    const e = this.v.engine;
    return e.selectedActions().length > 0 || e.marqueeOpen || (e.isDragging && e.currentTool === 'select');
  }

  removeSelected(): void {
    this.endGesture();
    this.v.engine.removeSelected();
  }

  clearSelection(): void {
    if (this.v.engine.marqueeOpen || this.v.engine.isDragging) this.v.finishGesture('cancel');
    this.v.engine.clearSelection();
  }

  // ---- whiteboard and click-through ----

  /**
   * Leaves click-through if it is on, once the host has answered; says
   * whether the overlay is still shown then. The host may have hidden it
   * meanwhile, and what waited must then not act on a hidden overlay.
   */
  async leavePenetration(): Promise<boolean> {
    if (!this.v.penetration()) return true;
    try {
      await invoke('exit_penetration_mode');
    } catch (err) {
      console.error('Failed to exit penetration mode:', err);
    }
    return this.v.overlayVisible();
  }

  togglePenetrationMode(): void {
    if (this.v.whiteboard()) return;
    invoke('toggle_penetration_mode').catch((err) => console.error('Failed to toggle penetration mode:', err));
  }

  toggleWhiteboard(): void {
    if (this.v.whiteboard()) this.exitWhiteboardMode();
    else void this.enterWhiteboardMode();
  }

  async enterWhiteboardMode(fromDefaultEntry = false): Promise<void> {
    const v = this.v;
    if (v.whiteboard()) return;
    if (!(await this.leavePenetration()) || v.whiteboard()) return;
    const keep = v.whiteboardPreserveDrawings() || (fromDefaultEntry && v.preserveDrawings() && v.engine.canClear());
    if (!keep) {
      v.engine.hardReset();
      journal.session('canvas hard reset', { reason: 'whiteboard-entry' });
    }
    v.setWhiteboard(true);
    v.closeTextBox();
    invoke('set_whiteboard_mode', { active: true }).catch((err) => console.error('Failed to sync whiteboard mode:', err));
    v.engine.currentTool = 'pen';
    journal.session('whiteboard entered', { fromDefaultEntry });
    v.toast.showMessage(t('overlay.whiteboardReady'));
    v.refreshCursor();
    v.syncState();
  }

  exitWhiteboardMode(): void {
    const v = this.v;
    if (!v.whiteboard()) return;
    v.setWhiteboard(false);
    invoke('set_whiteboard_mode', { active: false }).catch((err) => console.error('Failed to sync whiteboard mode:', err));
    v.closeTextBox();
    if (!v.whiteboardPreserveDrawings()) {
      v.engine.hardReset();
      journal.session('canvas hard reset', { reason: 'whiteboard-exit' });
    }
    journal.session('whiteboard exited');
    v.toast.showMessage(t('overlay.whiteboardExit'));
    v.refreshCursor();
    v.syncState();
  }

  // ---- copying ----

  copy(reason: CopyReason): void {
    if (this.v.whiteboard()) void this.copyWhiteboard(reason);
    else void this.copyScreen(reason);
  }

  async copyScreen(reason: CopyReason = 'unknown'): Promise<void> {
    const v = this.v;
    if (this.copyInProgress) {
      journal.record('copy', 'copyScreen skipped', { reason, cause: 'already-copying' }, 'warn');
      return;
    }
    journal.record('copy', 'copyScreen invoked', { reason });
    this.copyInProgress = true;
    v.setCopying(true);
    v.toast.stopTimer();
    try {
      // The view re-renders without its decorations, then they leave the screen.
      await new Promise((resolve) => setTimeout(resolve, 0));
      for (let i = 0; i < COPY_SETTLE_FRAMES; i++) await nextFrame();
      await new Promise((resolve) => setTimeout(resolve, COPY_SETTLE_MS));
      await invoke('copy_screen');
      journal.record('copy', 'clipboard tip shown', { type: 'screen', reason });
      v.toast.showMessage(t('overlay.copiedToClipboard'));
    } catch (err) {
      console.error('Copy screen failed:', err);
      journal.record('copy', 'copyScreen failed', { reason, error: errorText(err) }, 'error');
      v.toast.showMessage(t('overlay.copyFailed'));
    } finally {
      v.setCopying(false);
      this.copyInProgress = false;
    }
  }

  async copyWhiteboard(reason: CopyReason = 'unknown'): Promise<void> {
    const v = this.v;
    if (this.copyInProgress) {
      journal.record('copy', 'copyWhiteboard skipped', { reason, cause: 'already-copying' }, 'warn');
      return;
    }
    const dataUrl = v.engine.exportAsDataURL(WHITEBOARD_COLOR);
    if (!dataUrl) {
      journal.record('copy', 'copyWhiteboard skipped', { reason, cause: 'empty-canvas' }, 'warn');
      return;
    }
    journal.record('copy', 'copyWhiteboard invoked', { reason });
    this.copyInProgress = true;
    try {
      await invoke('copy_whiteboard', { dataUrl });
      journal.record('copy', 'clipboard tip shown', { type: 'whiteboard', reason });
      v.toast.showMessage(t('overlay.copiedToClipboard'));
    } catch (err) {
      console.error('Copy whiteboard failed:', err);
      journal.record('copy', 'copyWhiteboard failed', { reason, error: errorText(err) }, 'error');
      v.toast.showMessage(t('overlay.copyFailed'));
    } finally {
      this.copyInProgress = false;
    }
  }

  // ---- leaving ----

  /** Commits an open text box and asks the host to leave drawing; the host's mode change follows. */
  exitDrawing(reason: Reason): void {
    journal.action('exit drawing', { reason });
    this.v.commitTextBox();
    this.v.closeTextBox();
    invoke('exit_drawing').catch((err) => console.error('Failed to exit drawing:', err));
  }
}
