// No gesture: moves look for a hovered action, a release forgets the press,
// and a press begins the gesture its tool, button and modifiers call for.
import type { DragMode } from '../../shared/config';
import { invoke } from '../../shared/host';
import { toolTraits } from '../engine/tools';
import type { ToolId } from '../engine/types';
import type { BufferedMove, PointerEnd } from '../pressBuffer';
import { Dragging } from './dragging';
import { Drawing } from './drawing';
import {
  hoverMove,
  releaseResting,
  type Gesture,
  type GestureContext,
  type GestureEnd,
  type Modifiers,
  type Press,
  type PressRun,
} from './gesture';
import { Marquee } from './marquee';
import { Pressing } from './pressing';
import { startRightErase } from './rightErase';
import { Shape, temporaryShapeTool } from './shape';

/** The secondary (right) button. */
const SECONDARY_BUTTON = 2;

/** What a press begins. */
export type PressStart =
  | { kind: 'rightErase' }
  | { kind: 'select' }
  /** The hovered action is dragged instead of drawing. */
  | { kind: 'drag' }
  | { kind: 'stamp' }
  /** A stroke with `tool`, which `temporary` says replaces the selected tool for this stroke alone. */
  | { kind: 'stroke'; tool: ToolId; temporary: boolean }
  | { kind: 'none' };

/**
 * What a press with `button` begins for the selected tool and the modifiers
 * held. A hover drag (drag mode `hover`, or `modifier` with the primary
 * modifier held, over an action) comes before the tool's own press where
 * the tool allows it; the right button erases from any tool; other buttons
 * do nothing.
 */
export function pressStart(tool: ToolId, button: number, mods: Modifiers, drag: { mode: DragMode; hovered: boolean }): PressStart {
  if (button === SECONDARY_BUTTON) return { kind: 'rightErase' };
  if (button !== 0) return { kind: 'none' };
  const traits = toolTraits(tool);
  if (traits.press === 'select') return { kind: 'select' };
  if (traits.hoverDrags && drag.hovered && (drag.mode === 'hover' || (drag.mode === 'modifier' && mods.primary))) return { kind: 'drag' };
  if (traits.press === 'stamp') return { kind: 'stamp' };
  if (traits.press === 'stroke') {
    const temp = temporaryShapeTool(mods);
    return { kind: 'stroke', tool: temp ?? tool, temporary: temp !== null };
  }
  return { kind: 'none' };
}

/** Whether a press of `button` can start with no gesture under way: the right button does not erase while a text box is open. */
export function idleTakesPress(ctx: GestureContext, button: number): boolean {
  return button === 0 || (button === SECONDARY_BUTTON && !ctx.host.textBoxOpen());
}

/**
 * Starts what a press begins: a right-button erase at once; for the primary
 * button the pointer is held where the press may draw, select or drag, the
 * toolbar is raised above the overlay, and then, unless the press went
 * stale meanwhile, the tool's work starts and the gesture it began follows.
 */
export async function startPress(ctx: GestureContext, p: Press, run: PressRun): Promise<boolean> {
  const { engine, host } = ctx;
  const tool = engine.currentTool;
  const hovered = ctx.hoveredAction();
  const start = pressStart(tool, p.button, p.mods, { mode: host.dragMode(), hovered: hovered !== null });
  if (start.kind === 'rightErase') {
    startRightErase(ctx, p);
    return true;
  }
  if (start.kind === 'select' || start.kind === 'drag' || start.kind === 'stroke') ctx.capture(p.pointerId);
  try {
    await invoke('raise_toolbar');
  } catch (err) {
    console.error('Failed to raise toolbar above overlay:', err);
  }
  if (run.stale()) return false;
  let toolBefore: ToolId | null = null;
  if (start.kind === 'select') {
    engine.pressSelect(p.x, p.y, p.mods.shift);
  } else if (start.kind === 'drag' && hovered) {
    engine.beginDrag(hovered);
  } else if (start.kind === 'stamp') {
    host.placeStamp(p.x, p.y);
  } else if (start.kind === 'stroke') {
    if (start.temporary) {
      toolBefore = tool;
      engine.currentTool = start.tool;
    }
    if (p.pointerType === 'pen') ctx.subscribeRaw();
    const traced = run.traceable && !start.temporary && toolTraits(engine.currentTool).hostTraced;
    engine.startDraw({ x: p.x, y: p.y, pressure: p.pressure }, p.pointerType, traced);
  }
  const next = startedGesture(ctx, toolBefore);
  if (next) ctx.become(next);
  host.refreshCursor();
  return true;
}

/** The gesture a started primary press runs: what the engine began, or a press holding the pointer; null to stay as it is. */
function startedGesture(ctx: GestureContext, toolBefore: ToolId | null): Gesture | null {
  const { engine } = ctx;
  if (engine.isDragging) return new Dragging(ctx);
  if (engine.marqueeOpen) return new Marquee(ctx);
  if (engine.isDrawing) return toolTraits(engine.currentTool).stroke === 'shape' ? new Shape(ctx, toolBefore) : new Drawing(ctx);
  // A temporary shape tool whose stroke could not start goes back at once.
  if (toolBefore !== null) engine.currentTool = toolBefore;
  return ctx.capturedId !== null ? new Pressing(ctx) : null;
}

export class Idle implements Gesture {
  readonly kind: 'idle' | 'textEditing' = 'idle';

  constructor(protected readonly ctx: GestureContext) {}

  takesPress(button: number): boolean {
    return idleTakesPress(this.ctx, button);
  }

  press(p: Press, run: PressRun): Promise<boolean> {
    return startPress(this.ctx, p, run);
  }

  move(m: BufferedMove, replayed: boolean): void {
    hoverMove(this.ctx, m, replayed);
  }

  release(e: PointerEnd): boolean {
    return releaseResting(this.ctx, e);
  }

  finish(_how: GestureEnd): void {}
}
