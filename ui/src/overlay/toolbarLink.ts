// The overlay's side of the toolbar protocol: reads "toolbar-action"
// payloads (a wrong shape is logged and ignored), runs them through the
// overlay's operations, and keeps the toolbar's mirror of the overlay's state
// current with "overlay-state-sync".
import { emit } from '../shared/host';
import { journal } from '../shared/journal';
import { isHexColor, sameSnapshot, type OverlayToolbarState, type ToolbarAction } from '../shared/protocol';
import { normalizeTextOutline } from '../shared/textOutline';
import { isToolId, WIDTH_STEPS } from '../shared/tools';
import type { OverlayActions } from './actions';

/**
 * Longest an action waits for the one before it to finish. Actions start in
 * arrival order, but a host call that never answers must not hold every
 * later click; a normal answer takes milliseconds.
 */
export const ACTION_WAIT_MS = 2000;

/** Resolves once `work` settles, or after `ms`, whichever comes first. */
function settledWithin(work: Promise<unknown>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    work.then(done, done);
  });
}

const PLAIN_ACTIONS = new Set(['undo', 'redo', 'clearAll', 'toggleWhiteboard', 'copy', 'togglePin', 'exitDrawing', 'togglePenetration']);

/** The action a payload holds, or null when its type is unknown or a field is not what the type needs. */
export function readToolbarAction(raw: unknown): ToolbarAction | null {
  if (!raw || typeof raw !== 'object') return null;
  const a = raw as Record<string, unknown>;
  switch (a.type) {
    case 'selectTool':
      return isToolId(a.tool) ? { type: 'selectTool', tool: a.tool } : null;
    case 'selectColor':
      return isHexColor(a.color) ? { type: 'selectColor', color: a.color } : null;
    case 'updateLineWidth':
      return (WIDTH_STEPS as readonly unknown[]).includes(a.width) ? { type: 'updateLineWidth', width: a.width as number } : null;
    case 'updateTextOutline':
      return { type: 'updateTextOutline', textOutline: normalizeTextOutline(a.textOutline) };
    default:
      return typeof a.type === 'string' && PLAIN_ACTIONS.has(a.type) ? ({ type: a.type } as ToolbarAction) : null;
  }
}

/** What the link needs of the view besides the shared operations. */
export interface ToolbarLinkHost {
  readonly actions: OverlayActions;
  /** Drawing or click-through mode. */
  overlayVisible(): boolean;
  state(): OverlayToolbarState;
  /** A stroke is being drawn (a tool change then waits). */
  drawing(): boolean;
  whiteboard(): boolean;
  setLineWidth(step: number): void;
  setTextOutline(outline: OverlayToolbarState['textOutline']): void;
  togglePin(): void;
}

export class ToolbarLink {
  private last: OverlayToolbarState | null = null;
  private wasVisible = false;
  /**
   * Actions start in arrival order; one that leaves click-through first holds
   * the later ones until it is done, for `ACTION_WAIT_MS` at most.
   */
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly host: ToolbarLinkHost) {}

  /**
   * Sends the state while the overlay is visible: always when `force`d, else
   * when it or the visibility changed since the last one sent.
   */
  sync(force = false): void {
    const visible = this.host.overlayVisible();
    const becameVisible = visible && !this.wasVisible;
    this.wasVisible = visible;
    if (!visible) {
      this.last = null;
      return;
    }
    const state = this.host.state();
    if (!force && !becameVisible && this.last && sameSnapshot(this.last, state)) return;
    this.last = state;
    emit('overlay-state-sync', state);
  }

  /** "toolbar-action". */
  onAction(raw: unknown): void {
    const action = readToolbarAction(raw);
    if (!action) {
      console.warn('Ignored toolbar action:', raw);
      journal.action('toolbar action ignored', { action: raw }, 'warn');
      this.sync(true);
      return;
    }
    const turn = () =>
      settledWithin(
        this.run(action).finally(() => this.sync(true)),
        ACTION_WAIT_MS,
      );
    this.queue = this.queue.then(turn);
  }

  private async run(a: ToolbarAction): Promise<void> {
    const { actions } = this.host;
    const log = (message: string, detail: Record<string, unknown> = {}) => journal.action(message, { ...detail, reason: 'toolbar' });
    switch (a.type) {
      case 'selectTool':
        log('tool selected', { tool: a.tool });
        if (this.host.drawing()) return;
        if (!(await actions.leavePenetration())) return;
        actions.chooseTool(a.tool, 'toolbar');
        return;
      case 'selectColor':
        log('color selected', { color: a.color });
        if (!(await actions.leavePenetration())) return;
        actions.setColor(a.color);
        return;
      case 'updateLineWidth':
        log('line width changed', { width: a.width });
        if (!(await actions.leavePenetration())) return;
        this.host.setLineWidth(a.width);
        return;
      case 'updateTextOutline':
        log('text outline changed', { textOutline: a.textOutline });
        if (!(await actions.leavePenetration())) return;
        this.host.setTextOutline(a.textOutline);
        return;
      case 'undo':
        log('undo');
        actions.undo();
        return;
      case 'redo':
        log('redo');
        actions.redo();
        return;
      case 'clearAll':
        log('canvas cleared');
        actions.clearAll();
        return;
      case 'toggleWhiteboard':
        log('whiteboard toggle requested');
        if (this.host.whiteboard()) actions.exitWhiteboardMode();
        else await actions.enterWhiteboardMode();
        return;
      case 'copy':
        log('copy requested', { mode: this.host.whiteboard() ? 'whiteboard' : 'screen' });
        actions.copy('toolbar');
        return;
      case 'togglePenetration':
        log('toggle penetration requested');
        actions.togglePenetrationMode();
        return;
      case 'togglePin':
        log('toolbar pin toggle requested');
        this.host.togglePin();
        return;
      case 'exitDrawing':
        log('exit drawing requested');
        actions.exitDrawing('toolbar');
        return;
    }
  }
}
