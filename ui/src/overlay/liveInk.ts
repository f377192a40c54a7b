// Live ink: the host traces pen drags the moment the window system reports
// them, ahead of this view's own frames; the view arms it with the pen's look
// and lets it go once its own ink is on screen.
import type { DragMode, StrokeSmoothing } from '../shared/config';
import { invoke } from '../shared/host';
import type { LiveInkStyle } from '../shared/protocol';
import { SMOOTHING_PRESETS } from './engine/smoothing';
import { toolTraits } from './engine/tools';
import type { ToolId } from './engine/types';

export interface LiveInkState {
  drawingMode: boolean;
  penetration: boolean;
  tool: ToolId;
  color: string;
  /** The pen's width step. */
  step: number;
  textBoxOpen: boolean;
  dragMode: DragMode;
  smoothing: StrokeSmoothing;
  /** The current sample thinning distance, squared. */
  minDistSq: number;
}

/**
 * The trace's look, or null when a press may not draw a pen stroke: another
 * tool, a text box to commit, or drag mode `hover` (a press on an action
 * drags it). Modifier keys (temporary shapes) are checked by the host. While
 * hidden it is the look of the next entry (entering picks the pen and closes
 * the text box), so that the host traces from the very first press after
 * the hotkey, before the view has heard of the mode change; the host traces
 * only what its window receives, and it receives no press while hidden or
 * click-through.
 */
export function liveInkStyle(s: LiveInkState): LiveInkStyle | null {
  const entering = !s.drawingMode && !s.penetration;
  const tool = entering ? 'pen' : s.tool;
  if (!toolTraits(tool).hostTraced || (s.textBoxOpen && !entering) || s.dragMode === 'hover') return null;
  const preset = SMOOTHING_PRESETS[s.smoothing];
  return {
    color: s.color,
    width: Math.max(1, s.step),
    inputStreamline: preset.inputStreamline,
    strokeStreamline: preset.strokeStreamline,
    minDistSq: s.minDistSq,
    smoothing: preset.smoothing,
  };
}

/** Keeps the host's trace armed as the view's state changes, and lets traces go after each gesture. */
export class LiveInkLink {
  private sent: string | null = null;
  private armedKey: string | null = null;
  private releaseFrame: number | null = null;

  /** Sends the style when it differs from the last one sent. */
  sync(style: LiveInkStyle | null): void {
    const key = style ? JSON.stringify(style) : '';
    if (key === this.sent) return;
    this.sent = key;
    this.armedKey = null;
    invoke('set_live_ink', style ? { ...style } : {}).then(
      () => {
        if (this.sent === key) this.armedKey = key;
      },
      (err) => {
        console.error('Failed to set live ink:', err);
        if (this.sent === key) this.sent = null;
      },
    );
  }

  /** The host has confirmed it traces pen drags in the style last sent. */
  get armed(): boolean {
    return !!this.armedKey && this.armedKey === this.sent;
  }

  /** A gesture ended: once its ink has been on screen for a frame, the host's traces of it may go. */
  gestureEnded(): void {
    if (this.releaseFrame !== null) cancelAnimationFrame(this.releaseFrame);
    this.releaseFrame = requestAnimationFrame(() => {
      this.releaseFrame = requestAnimationFrame(() => {
        this.releaseFrame = null;
        invoke('clear_live_ink').catch((err) => console.error('Failed to clear live ink:', err));
      });
    });
  }

  dispose(): void {
    if (this.releaseFrame !== null) cancelAnimationFrame(this.releaseFrame);
    this.releaseFrame = null;
  }
}
