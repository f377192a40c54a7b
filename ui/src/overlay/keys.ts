// The overlay's key map in drawing mode: the rules tried in order for a key
// press (the first that matches handles it), and the arming of the copy
// shortcut, which only a fresh Ctrl (or Command) press after the last
// pointer gesture arms. Which key picks which tool comes from the shared tool
// table.
import { toolForKey, type ToolId } from '../shared/tools';

/** What the key map reads of a key event. */
export interface KeyInput {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  preventDefault(): void;
}

/** The view's state as the key map sees it. */
export interface KeyState {
  drawingMode: boolean;
  popupShown: boolean;
  pinned: boolean;
  textBoxOpen: boolean;
  tool: ToolId;
  whiteboard: boolean;
  /** A stroke is being drawn. */
  drawing: boolean;
}

/** What the keys do; `log` writes a journal entry with the keyboard as its reason. */
export interface KeyOps {
  log(message: string, detail?: Record<string, unknown>): void;
  cancelTextBox(): void;
  togglePopup(): void;
  cycleColor(direction: 1 | -1): void;
  /** Selects the tool, or cycles its cursor style, mode or kind when it is selected already. */
  chooseTool(tool: ToolId): void;
  resetStampCounter(): { kind: string; next: string };
  enterWhiteboard(): void;
  exitWhiteboard(): void;
  togglePenetration(): void;
  copy(): void;
  hasSelection(): boolean;
  removeSelected(): void;
  clearSelection(): void;
  undo(): void;
  redo(): void;
  exitDrawing(): void;
}

/** Tools whose second press cycles something rather than selecting again. */
const CYCLING_TOOLS = new Set<ToolId>(['pen', 'eraser', 'arrow', 'rect', 'ellipse', 'line', 'laser']);

const IS_MAC = typeof navigator !== 'undefined' && /Mac/.test(navigator.platform);

/** Whether the primary modifier is held: Ctrl, or Command on macOS. */
export function primaryModifierHeld(e: { ctrlKey: boolean; metaKey: boolean }, mac = IS_MAC): boolean {
  return mac ? e.metaKey : e.ctrlKey;
}

/**
 * The copy shortcut is armed by a key-down of Ctrl or Command with no
 * pointer pressed, and disarmed by every press: so Ctrl held through a
 * Ctrl+drag does not copy on C until Ctrl sends another key-down.
 */
export class CopyArming {
  armed = false;
  pointerPressed = false;

  /** An accepted left or right press. */
  pressed(): void {
    this.armed = false;
    this.pointerPressed = true;
  }

  /** A release, forced end, cancellation or aborted press. */
  gestureEnded(): void {
    this.pointerPressed = false;
  }

  reset(): void {
    this.armed = false;
    this.pointerPressed = false;
  }
}

/** Handles a key-down by the first matching rule. */
export function keyDown(e: KeyInput, s: KeyState, arming: CopyArming, ops: KeyOps, mac = IS_MAC): void {
  if (!s.drawingMode) return;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const mod = primaryModifierHeld(e, mac);

  if ((key === 'Control' || key === 'Meta') && !arming.pointerPressed) arming.armed = true;
  if (key === 'Alt') e.preventDefault();

  if (s.textBoxOpen) {
    if (key === 'Escape') {
      ops.log('text box cancelled');
      ops.cancelTextBox();
    }
    return;
  }
  if (key === ' ') {
    if (s.pinned) return;
    e.preventDefault();
    ops.log('toolbar popup toggled');
    ops.togglePopup();
    return;
  }
  if (key === 'q' || key === 'e') {
    const direction = key === 'q' ? -1 : 1;
    ops.log('color cycled', { direction });
    ops.cycleColor(direction);
    return;
  }
  const tool = toolForKey(key);
  // The select key wants no primary modifier (Ctrl+V is left alone), the stamp key neither Ctrl nor Command.
  if (tool && !(tool === 'select' && mod) && !(tool === 'stamp' && (e.ctrlKey || e.metaKey))) {
    if (s.drawing) return;
    if (tool === 'stamp') {
      if (e.shiftKey) {
        e.preventDefault();
        ops.log('stamp counter reset', ops.resetStampCounter());
      } else {
        ops.log(s.tool === 'stamp' ? 'stamp kind cycled' : 'tool selected', s.tool === 'stamp' ? undefined : { tool: 'stamp' });
        ops.chooseTool('stamp');
      }
    } else if (tool === 'select' || tool === 'text') {
      ops.log('tool selected', { tool });
      ops.chooseTool(tool);
    } else {
      // The cycling operations write their own entries.
      if (!(tool === s.tool && CYCLING_TOOLS.has(tool))) ops.log('tool selected', { tool, key });
      ops.chooseTool(tool);
    }
    return;
  }
  if (key === 'w') {
    if (s.whiteboard) {
      ops.log('whiteboard exit requested');
      ops.exitWhiteboard();
    } else {
      ops.log('whiteboard enter requested');
      ops.enterWhiteboard();
    }
    return;
  }
  if (key === 'x' && !mod) {
    if (s.whiteboard) return;
    ops.log('toggle penetration requested');
    ops.togglePenetration();
    return;
  }
  if (key === 'c' && mod && !e.shiftKey && !s.drawing && !arming.pointerPressed && arming.armed) {
    e.preventDefault();
    ops.copy();
    return;
  }
  if (s.popupShown && !s.pinned) return;
  if (key === 'Delete' || key === 'Backspace') {
    if (!ops.hasSelection()) return;
    e.preventDefault();
    ops.log('selection deleted', { key });
    ops.removeSelected();
    return;
  }
  if (mod && key === 'z') {
    e.preventDefault();
    if (e.shiftKey) {
      ops.log('redo', { shortcut: 'mod+shift+z' });
      ops.redo();
    } else {
      ops.log('undo', { shortcut: 'mod+z' });
      ops.undo();
    }
    return;
  }
  if (mod && key === 'y' && !e.shiftKey) {
    e.preventDefault();
    ops.log('redo', { shortcut: 'mod+y' });
    ops.redo();
    return;
  }
  if (key === 'Escape') {
    if (ops.hasSelection()) {
      ops.log('selection cleared', { shortcut: 'escape' });
      ops.clearSelection();
    } else if (s.whiteboard) {
      ops.log('whiteboard exit requested', { shortcut: 'escape' });
      ops.exitWhiteboard();
    } else {
      ops.log('exit drawing requested', { shortcut: 'escape' });
      ops.exitDrawing();
    }
  }
}

/** Whether a key-down tells that the primary modifier is held (for the move cursor), and its state then. */
export function modifierFromKeyDown(e: KeyInput, mac = IS_MAC): boolean | null {
  const mod = primaryModifierHeld(e, mac);
  return e.key === 'Control' || e.key === 'Meta' || mod ? mod : null;
}

/** A key-up: releasing Ctrl or Command disarms the copy shortcut (and the modifier is no longer held); Alt's default is suppressed. */
export function keyUp(e: KeyInput, arming: CopyArming): { modifierReleased: boolean } {
  if (e.key === 'Alt') e.preventDefault();
  const released = e.key === 'Control' || e.key === 'Meta';
  if (released) arming.armed = false;
  return { modifierReleased: released };
}
