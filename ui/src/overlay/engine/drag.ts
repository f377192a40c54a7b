// Dragging actions: the snapshot they are seen through while they move, and
// the move, raise and history record at the end of a drag.
import { moveAction, paddedPointBounds, setActionBounds } from './bounds';
import type { ActionPainter } from './draw';
import { snapshotGeometry, type HistoryRecord, type MoveItem } from './history';
import type { Scene } from './scene';
import { drawOutlines } from './selection';
import { stampBounds } from './stamps';
import { asImage, surfaceFits, type Ctx2D, type Surface } from './surfaces';
import { textBounds } from './text-style';
import type { Action, Box } from './types';

/** The snapshot reaches this far beyond the padded point bounds of ink and shapes, and beyond outlines. */
const SNAPSHOT_MARGIN = 2;

/** What a dragged action occupies in the snapshot. */
export function dragBounds(a: Action): Box | undefined {
  if (a.points.length === 0) return undefined;
  if (a.tool === 'text') return textBounds(a);
  if (a.tool === 'stamp') return stampBounds(a);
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
  private surface: Surface | null = null;
  private ctx: Ctx2D | null = null;
  private left = 0;
  private top = 0;
  private valid = false;

  constructor(
    private readonly createSurface: (w: number, h: number) => Surface,
    private readonly painter: ActionPainter,
  ) {}

  get isValid(): boolean {
    return this.valid;
  }

  invalidate(): void {
    this.valid = false;
  }

  /**
   * Renders the actions (bottom first) and then the selection outlines round
   * the given boxes into a surface of their union's device size; stays
   * invalid when that is empty or too large.
   */
  render(actions: readonly Action[], outlines: readonly Box[], scale: number): void {
    this.valid = false;
    const m = SNAPSHOT_MARGIN;
    const boxes = [...actions.map(dragBounds), ...outlines.map((b) => ({ x1: b.x1 - m, y1: b.y1 - m, x2: b.x2 + m, y2: b.y2 + m }))];
    let x1 = Infinity;
    let y1 = Infinity;
    let x2 = -Infinity;
    let y2 = -Infinity;
    for (const b of boxes) {
      if (!b) continue;
      x1 = Math.min(x1, b.x1);
      y1 = Math.min(y1, b.y1);
      x2 = Math.max(x2, b.x2);
      y2 = Math.max(y2, b.y2);
    }
    // The origin sits on a whole device pixel, so that what is drawn into the snapshot is not resampled.
    x1 = Math.floor(x1 * scale) / scale;
    y1 = Math.floor(y1 * scale) / scale;
    const w = Math.ceil((x2 - x1) * scale);
    const h = Math.ceil((y2 - y1) * scale);
    if (!surfaceFits(w, h)) return;
    if (!this.surface) {
      this.surface = this.createSurface(w, h);
      this.ctx = this.surface.getContext('2d');
    } else {
      this.surface.width = w;
      this.surface.height = h;
    }
    const ctx = this.ctx;
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    ctx.setTransform(scale, 0, 0, scale, -x1 * scale, -y1 * scale);
    const area = { x1, y1, x2: x1 + w / scale, y2: y1 + h / scale };
    for (const a of actions) this.painter.draw(ctx, a, scale, area);
    drawOutlines(ctx, outlines);
    this.left = x1;
    this.top = y1;
    this.valid = true;
  }

  /** Copies the snapshot at its origin shifted by (dx, dy), in whole device pixels. */
  drawAt(ctx: Ctx2D, dx: number, dy: number, scale: number): void {
    if (!this.valid || !this.surface) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(asImage(this.surface), Math.round((this.left + dx) * scale), Math.round((this.top + dy) * scale));
  }

  release(): void {
    if (this.surface) {
      this.surface.width = 0;
      this.surface.height = 0;
    }
    this.surface = null;
    this.ctx = null;
    this.valid = false;
  }
}

/**
 * Ends a drag of the targets (scene actions): moves them by (dx, dy),
 * recomputes their bounds, raises them to the top in their stacking order and
 * re-indexes them. Returns the history record of the move, or null when
 * nothing moved (a raise alone is not recorded).
 */
export function finishDrag(scene: Scene, targets: readonly Action[], dx: number, dy: number, dropPath: (a: Action) => void): HistoryRecord | null {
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
