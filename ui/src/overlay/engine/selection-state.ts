// The selection with its marquee and drag: the select tool's press, marquee
// selection, deletion, and dragging actions with a history record per move.
import { DragSession, finishDrag } from './drag';
import type { History, Removed } from './history';
import type { LayerRenderer } from './render';
import type { Scene } from './scene';
import { findActionsInRect, findSelectedActionAt, marqueeSelection, type Marquee } from './selection';
import type { Action, Box } from './types';

/** What the selection works on. */
export interface SelectionHost {
  readonly scene: Scene;
  readonly history: History;
  readonly layers: LayerRenderer;
  /** Forgets the cached path of an action that moved. */
  dropPath(a: Action): void;
  /** A stroke is being drawn: no drag starts meanwhile. */
  isDrawing(): boolean;
  /** Undo or redo availability may have changed. */
  bumpHistory(): void;
}

export class SelectionState {
  private dragSession: DragSession | null = null;
  private marqueeState: Marquee | null = null;

  constructor(private readonly host: SelectionHost) {}

  get drag(): DragSession | null {
    return this.dragSession;
  }

  get marquee(): Marquee | null {
    return this.marqueeState;
  }

  /** Selects the actions given; duplicates and actions outside the scene are dropped. */
  set(list: readonly Action[]): void {
    this.host.scene.setSelection(list);
    this.host.layers.previewChanged();
  }

  toggle(a: Action): void {
    this.host.scene.toggleInSelection(a);
    this.host.layers.previewChanged();
  }

  /** Cancels a drag and closes a marquee, then empties the selection. */
  clear(): void {
    this.cancelDrag();
    const { scene } = this.host;
    if (scene.selected().length === 0 && !this.marqueeState) return;
    scene.clearSelection();
    this.marqueeState = null;
    this.host.layers.previewChanged();
  }

  /** Forgets the marquee and any drag without moving anything (the scene was cleared or reset). */
  drop(): void {
    if (this.dragSession) this.host.layers.endDrag();
    this.dragSession = null;
    this.marqueeState = null;
  }

  /**
   * A press with the `select` tool: Shift toggles the action under the point
   * (or a selected one there) or opens an additive marquee; otherwise the
   * action under the point, or the selection it belongs to, starts dragging,
   * and empty space starts a fresh marquee.
   */
  press(x: number, y: number, shift: boolean): void {
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    const { scene } = this.host;
    const h = scene.index.findActionAt(x, y)?.action ?? null;
    const s = findSelectedActionAt(scene, { x, y });
    const target = h ?? s;
    if (shift) {
      if (target) this.toggle(target);
      else this.openMarquee(x, y, true);
    } else if (h && !scene.isSelected(h)) {
      this.set([h]);
      this.beginDrag([h]);
    } else if (target) {
      const sel = scene.selected();
      this.beginDrag(sel.length > 0 ? sel : [target]);
    } else {
      this.clear();
      this.openMarquee(x, y, false);
    }
  }

  /** Deletes the selected actions undoably (highest position first), after cancelling a drag or marquee. */
  removeSelected(): void {
    const { scene, history, layers } = this.host;
    this.cancelDrag();
    this.marqueeState = null;
    const entries: Removed[] = [];
    for (const a of scene.selected()) {
      const index = scene.positionOf(a);
      if (index >= 0) entries.push({ action: a, index });
    }
    scene.clearSelection();
    if (entries.length > 0) {
      entries.sort((a, b) => b.index - a.index);
      for (const e of entries) scene.removeAt(e.index);
      history.push({ type: 'removeBatch', removed: entries });
      layers.invalidate();
      this.host.bumpHistory();
    }
    layers.repaint();
  }

  openMarquee(x: number, y: number, additive: boolean): void {
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    this.marqueeState = { start: { x, y }, additive, rect: { x1: x, y1: y, x2: x, y2: y } };
    this.host.layers.previewChanged();
  }

  /** Stretches the open marquee from its start to the point. */
  extendMarquee(x: number, y: number): void {
    const m = this.marqueeState;
    if (!m || !Number.isFinite(x) || !Number.isFinite(y)) return;
    m.rect = { x1: m.start.x, y1: m.start.y, x2: x, y2: y };
    this.host.layers.previewChanged();
  }

  /** Closes the marquee at the release point and selects what it framed. */
  finishMarquee(x: number, y: number): void {
    const m = this.marqueeState;
    if (!m) return;
    this.marqueeState = null;
    const { scene } = this.host;
    const next = marqueeSelection(m, { x, y }, scene.selected(), (r: Box) => findActionsInRect(scene.actions, r));
    if (next) scene.setSelection(next);
    this.host.layers.previewChanged();
  }

  /** Closes the marquee leaving the selection as it is. */
  closeMarquee(): void {
    if (!this.marqueeState) return;
    this.marqueeState = null;
    this.host.layers.previewChanged();
  }

  /** Starts dragging the scene actions given: the cache is rebuilt without them and they are rendered once into the snapshot. */
  beginDrag(list: readonly Action[]): void {
    const { scene, layers } = this.host;
    if (this.host.isDrawing() || this.dragSession) return;
    const dragged = [...new Set(list)].filter((a) => scene.has(a));
    if (dragged.length === 0) return;
    this.dragSession = new DragSession(dragged);
    layers.beginDrag(this.dragSession);
    layers.previewChanged();
  }

  updateDragOffset(dx: number, dy: number): void {
    const d = this.dragSession;
    if (!d || !Number.isFinite(dx) || !Number.isFinite(dy)) return;
    d.dx = dx;
    d.dy = dy;
    this.host.layers.previewChanged();
  }

  /** Moves the dragged actions by the offset and raises them to the top; a move is one history record. */
  endDrag(): void {
    const d = this.dragSession;
    if (!d) return;
    this.dragSession = null;
    const { scene, history, layers } = this.host;
    const targets = d.list.filter((a) => scene.has(a));
    const rec = targets.length > 0 ? finishDrag(scene, targets, d.dx, d.dy, (a) => this.host.dropPath(a)) : null;
    if (rec) {
      history.push(rec);
      this.host.bumpHistory();
    }
    layers.endDrag();
    layers.repaint();
  }

  /** Ends a drag leaving everything where it was. */
  cancelDrag(): void {
    if (!this.dragSession) return;
    this.dragSession = null;
    this.host.layers.endDrag();
    this.host.layers.repaint();
  }
}
