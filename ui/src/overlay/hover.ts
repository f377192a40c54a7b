// The action under the pointer while no gesture runs, looked up once a frame:
// it decides the move cursor and what a press would drag.
import type { DragMode } from '../shared/config';
import type { Engine } from './engine/engine';
import type { Action } from './engine/types';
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
  /** The topmost action under the pointer at the last lookup, which a press in drag mode drags. */
  action: Action | null = null;
  /** An action is under the pointer. */
  hovered = false;
  /** The select tool hovers a selected action. */
  hoversSelected = false;
  private frame: number | null = null;
  /** The latest pointer position; the frame's lookup uses it, however many moves came before. */
  private point = { x: 0, y: 0 };

  constructor(private readonly host: HoverHost) {}

  /** Looks up the hovered action at (x, y) at the next frame, when hover matters; clears it otherwise. */
  schedule(x: number, y: number): void {
    if (!this.needed()) {
      this.clear();
      return;
    }
    this.point = { x, y };
    if (this.frame !== null) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      if (!this.needed()) {
        this.clear();
        return;
      }
      const engine = this.host.engine;
      const { x, y } = this.point;
      this.action = engine.findActionAt(x, y)?.action ?? null;
      const hovered = this.action !== null;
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
    this.action = null;
    this.hovered = false;
    this.hoversSelected = false;
  }

  private needed(): boolean {
    const { drawingMode, penetration, textBoxOpen, dragMode, engine } = this.host;
    return drawingMode() && !penetration() && !textBoxOpen() && (dragMode() !== 'off' || toolTraits(engine.currentTool).press === 'select');
  }

  private clear(): void {
    this.action = null;
    if (!this.hovered && !this.hoversSelected) return;
    this.reset();
    this.host.changed();
  }
}
