// A shape stroke: a line, arrow, rectangle or ellipse, either the selected
// tool or one the modifiers held at the press chose for this stroke alone.
// With each move the host is handed the shape to paint at once; once the
// shape is committed the host lets its picture go.
import type { ToolId } from '../engine/types';
import type { BufferedMove, PointerEnd } from '../pressBuffer';
import { Drawing } from './drawing';
import type { GestureContext, GestureEnd } from './gesture';

/** The shape tool chosen by the modifiers held at a press, if any. */
export function temporaryShapeTool(mods: { primary: boolean; shift: boolean; alt: boolean }): ToolId | null {
  if (mods.primary && mods.shift) return 'arrow';
  if (mods.primary) return 'rect';
  if (mods.shift) return 'ellipse';
  if (mods.alt) return 'line';
  return null;
}

export class Shape extends Drawing {
  override readonly kind = 'shape';

  /** `toolBefore`: the tool a temporary shape tool replaced for this stroke. */
  constructor(
    ctx: GestureContext,
    private toolBefore: ToolId | null,
  ) {
    super(ctx);
  }

  override move(m: BufferedMove, replayed: boolean): void {
    super.move(m, replayed);
    this.showOnHost();
  }

  override raw(m: BufferedMove): void {
    super.raw(m);
    this.showOnHost();
  }

  override release(e: PointerEnd): boolean {
    const ended = super.release(e);
    if (ended) this.ctx.host.liveShapes.clear();
    return ended;
  }

  override finish(how: GestureEnd): void {
    super.finish(how);
    this.ctx.host.liveShapes.clear();
  }

  /**
   * Sends the shape as it is now. Once the host has shown a picture, it paints
   * the shape and the preview layer leaves it out: a slower frame of the view
   * would otherwise show an older shape beside the host's.
   */
  private showOnHost(): void {
    const { engine, host } = this.ctx;
    const shapes = engine.liveShapePicture();
    if (!shapes) return;
    host.liveShapes.show({ shapes });
    if (host.liveShapes.available) engine.showStrokeOnHost();
  }

  /** Ending gives the replaced tool back; a cancellation leaves the shape tool selected. */
  protected override restoreTool(how: GestureEnd): void {
    const before = this.toolBefore;
    this.toolBefore = null;
    if (before !== null && how === 'end') this.ctx.engine.currentTool = before;
  }
}
