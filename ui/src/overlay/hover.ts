// The action under the pointer while no gesture runs, looked up once a frame:
// it decides the move cursor and what a press would drag.
import type { DragMode } from '../shared/config';
import type { Engine } from './engine/engine';
import { toolTraits } from './engine/tools';

/** What hover detection needs from the view. */
export interface HoverHost {
  engine: Engine;
  drawingMode(): boolean;
  penetration(): boolean;
  textBoxOpen(): boolean;
  dragMode(): DragMode;
  /** The hover flags changed. */
  changed(): void;
}

export class Hover {
  /** An action is under the pointer. */
  hovered = false;
  /** The select tool hovers a selected action. */
  hoversSelected = false;
  private frame: number | null = null;

  constructor(private readonly host: HoverHost) {}

  /** Looks up the hovered action at (x, y) at the next frame, when hover matters; clears it otherwise. */
  schedule(x: number, y: number): void {
    if (!this.needed()) {
      this.clear();
      return;
    }
    if (this.frame !== null) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      if (!this.needed()) {
        this.clear();
        return;
      }
      const engine = this.host.engine;
      const hovered = engine.findActionAt(x, y) !== null;
      const hoversSelected = toolTraits(engine.currentTool).press === 'select' && engine.findSelectedActionAt(x, y) !== null;
      if (hovered !== this.hovered || hoversSelected !== this.hoversSelected) {
        this.hovered = hovered;
        this.hoversSelected = hoversSelected;
        this.host.changed();
      }
    });
  }

  /** Drops a pending lookup. */
  cancel(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
  }

  /** Forgets the hovered action without telling (the caller refreshes). */
  reset(): void {
    this.hovered = false;
    this.hoversSelected = false;
  }

  private needed(): boolean {
    const { drawingMode, penetration, textBoxOpen, dragMode, engine } = this.host;
    return drawingMode() && !penetration() && !textBoxOpen() && (dragMode() !== 'off' || toolTraits(engine.currentTool).press === 'select');
  }

  private clear(): void {
    if (!this.hovered && !this.hoversSelected) return;
    this.reset();
    this.host.changed();
  }
}
