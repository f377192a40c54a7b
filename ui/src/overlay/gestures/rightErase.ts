// Erasing with the right button from any tool: the eraser replaces the tool
// until the button is released, and the selection stays as it is.
import { journal } from '../../shared/journal';
import type { ToolId } from '../engine/types';
import type { BufferedMove, PointerEnd } from '../pressBuffer';
import type { Gesture, GestureContext } from './gesture';

export class RightErase implements Gesture {
  readonly kind = 'rightErase';

  /** `pointerId`: the pointer erasing; `toolBefore`: the tool to return to. */
  constructor(
    private readonly ctx: GestureContext,
    readonly pointerId: number,
    readonly toolBefore: ToolId,
  ) {}

  move(m: BufferedMove, replayed: boolean): void {
    if (this.ctx.engine.isDrawing && (replayed || !this.ctx.rawSubscribed)) this.ctx.feed(m);
  }

  /** Only the right button's release (or a cancel) of the erasing pointer ends it; other releases are ignored meanwhile. */
  release(e: PointerEnd): boolean {
    if (e.pointerId !== this.pointerId || (e.button !== 2 && e.type !== 'pointercancel')) return false;
    this.stop(e.button);
    return true;
  }

  /** Forced ends and cancellations restore the tool too. */
  finish(): void {
    this.stop(null);
  }

  /** Commits the stroke and returns to the tool it replaced. */
  private stop(button: number | null): void {
    const { ctx } = this;
    ctx.releaseCapture();
    const engine = ctx.engine;
    const drawing = engine.isDrawing;
    const pointerType = engine.getActiveStrokePointerType();
    if (drawing) engine.endDraw();
    engine.selectTool(this.toolBefore, true);
    ctx.pressPos = null;
    if (drawing) journal.record('pointer', 'stroke end', { pointerType, button: button ?? 2, reason: 'rmb-erase' });
  }
}
