// Erasing with the right button from any tool: the eraser replaces the tool
// until the button is released, and the selection stays as it is.
import { journal } from '../../shared/journal';
import type { ToolId } from '../engine/types';
import type { BufferedMove, PointerEnd } from '../pressBuffer';
import type { Gesture, GestureContext, Press } from './gesture';

/** The right button's bit in `PointerEvent.buttons`. */
const RIGHT_BUTTON = 2;

/**
 * Starts erasing with the right button: a drag or a marquee under way is
 * dropped, the eraser replaces the tool, and its stroke starts at the press.
 */
export function startRightErase(ctx: GestureContext, p: Press): void {
  const { engine } = ctx;
  engine.cancelDrag();
  engine.closeMarquee();
  const toolBefore = engine.currentTool;
  ctx.become(new RightErase(ctx, p.pointerId, toolBefore));
  ctx.pressPos = { x: p.x, y: p.y };
  engine.selectTool('eraser', true);
  ctx.capture(p.pointerId);
  engine.startDraw({ x: p.x, y: p.y, pressure: p.pressure }, p.pointerType);
  journal.record('pointer', 'rmb erase start', { toolBefore });
  ctx.host.refreshCursor();
}

export class RightErase implements Gesture {
  readonly kind = 'rightErase';

  /** `pointerId`: the pointer erasing; `toolBefore`: the tool to return to. */
  constructor(
    private readonly ctx: GestureContext,
    readonly pointerId: number,
    readonly toolBefore: ToolId,
  ) {}

  /** A second right-button press while erasing is ignored; a primary one starts as with no gesture. */
  takesPress(button: number): boolean {
    return button === 0;
  }

  /**
   * A move without the right button held ends the erase: with a chord (the
   * left button pressed meanwhile) the right button's release arrives only as
   * a move, and the pointer's one release later carries the left button.
   */
  move(m: BufferedMove, replayed: boolean): boolean {
    if ((m.buttons & RIGHT_BUTTON) === 0) {
      this.stop(2);
      this.ctx.afterRelease();
      return true;
    }
    if (this.ctx.engine.isDrawing && (replayed || !this.ctx.rawSubscribed)) this.ctx.feed(m);
    return false;
  }

  /** Any release or cancel of the erasing pointer ends it, whichever button it names; other pointers' releases are ignored. */
  release(e: PointerEnd): boolean {
    if (e.pointerId !== this.pointerId) return false;
    this.stop(e.button);
    this.ctx.afterRelease();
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
