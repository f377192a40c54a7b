// A stroke with the left button (ink, laser, eraser; shapes in shape.ts):
// moves and raw pen updates feed its samples, the release commits it and logs
// how it was drawn.
import { journal } from '../../shared/journal';
import { effectiveRatio } from '../engine/layer';
import { windowViewport } from '../layout';
import type { BufferedMove, PointerEnd } from '../pressBuffer';
import { releaseWith, type Gesture, type GestureContext, type GestureEnd } from './gesture';

/** Ratio difference below which the effective ratio counts as not capped. */
const DPR_CAPPED_EPSILON = 0.000001;

export class Drawing implements Gesture {
  readonly kind: 'drawing' | 'shape' = 'drawing';

  constructor(protected readonly ctx: GestureContext) {}

  /** Replayed moves feed the stroke even when raw updates do so from now on: they came before the subscription. */
  move(m: BufferedMove, replayed: boolean): void {
    if (replayed || !this.ctx.rawSubscribed) this.ctx.feed(m);
  }

  raw(m: BufferedMove): void {
    if (this.ctx.engine.isDrawing) this.ctx.feed(m);
  }

  release(e: PointerEnd): boolean {
    const { engine } = this.ctx;
    return releaseWith(this.ctx, e, () => {
      if (!engine.isDrawing) return;
      const detail = this.strokeEndDetail(e);
      // Ink ends where the pointer was lifted, also when no move reported that place.
      engine.endDraw(e.type === 'pointerup' ? { x: e.clientX, y: e.clientY } : undefined);
      journal.record('pointer', 'stroke end', detail);
      this.restoreTool('end');
    });
  }

  /** The stroke is committed. */
  finish(how: GestureEnd): void {
    if (this.ctx.engine.isDrawing) this.ctx.engine.endDraw();
    this.restoreTool(how);
  }

  /** A tool replaced for the stroke goes back (shape.ts). */
  protected restoreTool(_how: GestureEnd): void {}

  private strokeEndDetail(e: PointerEnd): Record<string, unknown> {
    const { engine, host } = this.ctx;
    const { layout, history } = host;
    const v = windowViewport();
    const stats = engine.getStrokeSamplingStats();
    const effective = effectiveRatio(v.w, v.h, v.dpr);
    return {
      pointerType: engine.getActiveStrokePointerType(),
      button: e.button,
      pressure: engine.getActiveStrokeFirstPoint()?.pressure ?? null,
      pointerId: e.pointerId,
      pointCount: engine.getActiveStrokePointCount(),
      strokeSmoothing: stats.smoothing,
      minDistSq: stats.minDistSq,
      rawDpr: v.dpr,
      effectiveDpr: effective,
      dprCapped: effective < v.dpr - DPR_CAPPED_EPSILON,
      viewport: { w: v.w, h: v.h, dpr: v.dpr },
      canvas: {
        bitmapW: history.width,
        bitmapH: history.height,
        cssW: history.clientWidth,
        cssH: history.clientHeight,
        canvasDpr: engine.scale,
      },
      overlayLayoutReady: layout.ready,
    };
  }
}
