// Live ink: the host traces pen and highlighter drags the moment the window
// system reports them, ahead of this view's own frames; the view arms it with
// the tool's look and lets it go once its own ink is on screen.
import type { DragMode, StrokeSmoothing } from '../shared/config';
import { invoke } from '../shared/host';
import type { LiveInkStyle } from '../shared/protocol';
import { SMOOTHING_PRESETS } from './engine/smoothing';
import { toolLineWidth, toolTraits, widthCategory } from './engine/tools';
import type { LineWidths, ToolId } from './engine/types';

export interface LiveInkState {
  drawingMode: boolean;
  penetration: boolean;
  tool: ToolId;
  color: string;
  /** The width step of each tool category. */
  widths: LineWidths;
  textBoxOpen: boolean;
  dragMode: DragMode;
  smoothing: StrokeSmoothing;
  /** The current sample thinning distance, squared. */
  minDistSq: number;
}

/**
 * The trace's look, or null when a press may not draw a traced stroke: another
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
    width: Math.max(1, toolLineWidth(tool, s.widths[widthCategory(tool)])),
    opacity: toolTraits(tool).opacity,
    inputStreamline: preset.inputStreamline,
    strokeStreamline: preset.strokeStreamline,
    minDistSq: s.minDistSq,
    smoothing: preset.smoothing,
  };
}

/** Keeps the host's trace armed as the view's state changes, and lets traces go after each gesture. */
export class LiveInkLink {
  private sent: string | null = null;
  /** The style last sent draws translucent ink. */
  private translucent = false;
  private armedKey: string | null = null;
  private releaseFrame: number | null = null;

  /** Sends the style when it differs from the last one sent. */
  sync(style: LiveInkStyle | null): void {
    const key = style ? JSON.stringify(style) : '';
    if (key === this.sent) return;
    this.sent = key;
    this.translucent = !!style && style.opacity < 1;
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

  /**
   * A gesture ended, its ink committed: the host's traces of it may go. An
   * opaque trace goes once that ink has been on screen for a frame (one frame
   * with both shows nothing). A translucent one must go with the very frame
   * that shows the committed ink, or the two would add up for a frame: the
   * host is told at once and lets it go with the view's next frame.
   */
  gestureEnded(): void {
    if (this.releaseFrame !== null) cancelAnimationFrame(this.releaseFrame);
    this.releaseFrame = null;
    if (this.translucent) {
      this.clear();
      return;
    }
    this.releaseFrame = requestAnimationFrame(() => {
      this.releaseFrame = requestAnimationFrame(() => {
        this.releaseFrame = null;
        this.clear();
      });
    });
  }

  private clear(): void {
    invoke('clear_live_ink').catch((err) => console.error('Failed to clear live ink:', err));
  }

  dispose(): void {
    if (this.releaseFrame !== null) cancelAnimationFrame(this.releaseFrame);
    this.releaseFrame = null;
  }
}
