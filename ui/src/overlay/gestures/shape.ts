// A shape stroke: a line, arrow, rectangle or ellipse, either the selected
// tool or one the modifiers held at the press chose for this stroke alone.
import type { ToolId } from '../engine/types';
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

  /** Ending gives the replaced tool back; a cancellation leaves the shape tool selected. */
  protected override restoreTool(how: GestureEnd): void {
    const before = this.toolBefore;
    this.toolBefore = null;
    if (before !== null && how === 'end') this.ctx.engine.currentTool = before;
  }
}
