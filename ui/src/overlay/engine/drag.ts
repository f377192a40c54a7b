// Dragging actions: the snapshot they are seen through while they move, and
// the move, raise and history record at the end of a drag.
import { labelBounds, moveAction, paddedPointBounds, setActionBounds } from './bounds';
import type { ActionPainter } from './draw';
import { snapshotGeometry, type HistoryRecord, type MoveItem } from './history';
import type { Scene } from './scene';
import { drawOutlines } from './selection';
import { RegionImage, unionBox, type Ctx2D, type Surface } from './surfaces';
import type { Action, Box } from './types';

/** The snapshot reaches this far beyond the padded point bounds of ink and shapes, and beyond outlines. */
const SNAPSHOT_MARGIN = 2;

/** What a dragged action occupies in the snapshot. */
function dragBounds(a: Action): Box | undefined {
  if (a.points.length === 0) return undefined;
  const own = labelBounds(a);
  if (own) return own;
  const b = paddedPointBounds(a.points, a.lineWidth)!;
  return { x1: b.x1 - SNAPSHOT_MARGIN, y1: b.y1 - SNAPSHOT_MARGIN, x2: b.x2 + SNAPSHOT_MARGIN, y2: b.y2 + SNAPSHOT_MARGIN };
}

/** The actions being dragged and how far they have been moved. */
export class DragSession {
  readonly set: ReadonlySet<Action>;
  dx = 0;
  dy = 0;

  constructor(readonly list: readonly Action[]) {
    this.set = new Set(list);
  }

  get primary(): Action {
    return this.list[0];
  }
}

/** The dragged actions rendered once at drag start, copied at the offset on every frame. */
export class DragSnapshot {
  private readonly image: RegionImage;

  constructor(
    createSurface: (w: number, h: number) => Surface,
    private readonly painter: ActionPainter,
  ) {
    this.image = new RegionImage(createSurface);
  }

  get isValid(): boolean {
    return this.image.ready;
  }

  invalidate(): void {
    this.image.ready = false;
  }

  /**
   * Renders the actions (bottom first) and then the selection outlines round
   * the given boxes into a surface of their union's device size; stays
   * invalid when that is empty or too large.
   */
  render(actions: readonly Action[], outlines: readonly Box[], scale: number): void {
    const m = SNAPSHOT_MARGIN;
    const union = unionBox([
      ...actions.map(dragBounds),
      ...outlines.map((b) => ({ x1: b.x1 - m, y1: b.y1 - m, x2: b.x2 + m, y2: b.y2 + m })),
    ]);
    if (!union) {
      this.image.ready = false;
      return;
    }
    const begun = this.image.begin(union, scale);
    if (!begun || begun === 'too-large') return;
    for (const a of actions) this.painter.draw(begun.ctx, a, scale, begun.area);
    drawOutlines(begun.ctx, outlines);
  }

  /** Copies the snapshot at its origin shifted by (dx, dy), in whole device pixels. */
  drawAt(ctx: Ctx2D, dx: number, dy: number, scale: number): void {
    this.image.drawAt(ctx, dx, dy, scale);
  }

  release(): void {
    this.image.release();
  }
}

/**
 * Ends a drag of the targets (scene actions): moves them by (dx, dy),
 * recomputes their bounds, raises them to the top in their stacking order and
 * re-indexes them. Returns the history record of the move, or null when
 * nothing moved (a raise alone is not recorded).
 */
export function finishDrag(
  scene: Scene,
  targets: readonly Action[],
  dx: number,
  dy: number,
  dropPath: (a: Action) => void,
): HistoryRecord | null {
  const moved = Number.isFinite(dx) && Number.isFinite(dy) && (dx !== 0 || dy !== 0);
  const from = moved ? targets.map((a) => snapshotGeometry(a, scene.positionOf(a))) : [];
  for (const a of targets) {
    if (moved) {
      moveAction(a, dx, dy);
      dropPath(a);
    }
    setActionBounds(a);
  }
  const ordered = [...targets].sort((a, b) => scene.positionOf(a) - scene.positionOf(b));
  const base = scene.length - ordered.length;
  scene.reposition(ordered.map((action, i) => ({ action, index: base + i })));
  if (!moved) return null;
  const items: MoveItem[] = targets.map((action, i) => ({ action, from: from[i], to: snapshotGeometry(action, scene.positionOf(action)) }));
  return items.length === 1 ? { type: 'drag', ...items[0] } : { type: 'dragBatch', items };
}
