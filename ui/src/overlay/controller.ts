// The overlay view's state: the mode the host announces, the configuration it
// reads, the cursor it shows, and the wiring of host events to the engine.
import { signal } from '@preact/signals';
import { DEFAULT_CONFIG, readConfig } from '../shared/config';
import { emit, invoke, listen, type Unlisten } from '../shared/host';
import { journal } from '../shared/journal';
import { t } from '../shared/i18n';
import type { OverlayMode, OverlayToolbarState, PointerPosition } from '../shared/protocol';
import { ViewTheme } from '../shared/theme';
import { OverlayActions } from './actions';
import { moveCursorApplies, spriteFor, spriteShown, systemCursor, type SpriteLook } from './cursor';
import { Engine } from './engine/engine';
import { StampCounters } from './engine/stamps';
import { toolLineWidth } from './engine/tools';
import { normalizeTextOutline } from './engine/text-style';
import type { TextOutline } from './engine/types';
import { CopyArming, keyDown, keyUp, modifierFromKeyDown, type KeyOps } from './keys';
import { OverlayLayout, windowViewport } from './layout';
import { LiveCursorLink } from './liveCursor';
import { LiveInkLink, liveInkStyle } from './liveInk';
import { PointerInput } from './pointer';
import { TextTool } from './textTool';
import { Toast } from './toast';
import { ToolbarLink } from './toolbarLink';
import { ToolbarPopup } from './toolbarPopup';
import { WidthSaver } from './widthSave';

/** How long the notice that no compositing manager runs stays: it is longer than a confirmation and says something unexpected. */
const NO_COMPOSITOR_NOTICE_MS = 6000;

export interface OverlayElements {
  history: HTMLCanvasElement;
  preview: HTMLCanvasElement;
  sprite: HTMLElement;
}

/** What the component renders. */
export interface OverlayViewState {
  drawingMode: boolean;
  /** The view takes pointer input (outside click-through, where the host passes input on). */
  interactive: boolean;
  cursor: string;
  sprite: SpriteLook | null;
  /** The white board lies under the drawings. */
  whiteboard: boolean;
  /** A screen capture runs: the text box, the toast and the cursor are hidden. */
  copying: boolean;
}

function isPointerPosition(v: unknown): v is PointerPosition {
  const p = v as PointerPosition | null;
  return !!p && [p.x, p.y, p.screenX, p.screenY].every((n) => typeof n === 'number' && Number.isFinite(n));
}

function sameView(a: OverlayViewState, b: OverlayViewState): boolean {
  const sa = a.sprite;
  const sb = b.sprite;
  const spriteSame = sa === sb || (!!sa && !!sb && sa.kind === sb.kind && sa.size === sb.size && sa.color === sb.color);
  return (
    a.drawingMode === b.drawingMode &&
    a.interactive === b.interactive &&
    a.cursor === b.cursor &&
    a.whiteboard === b.whiteboard &&
    a.copying === b.copying &&
    spriteSame
  );
}

export class OverlayController {
  readonly engine: Engine;
  readonly layout: OverlayLayout;
  readonly pointer: PointerInput;
  readonly toast = new Toast();
  readonly text: TextTool;
  /** Stamp counters: they run on across clears, undo and modes for the life of the view. */
  readonly stamps = new StampCounters();
  readonly liveInk = new LiveInkLink();
  readonly liveCursor = new LiveCursorLink(() => this.refreshCursor());
  readonly view = signal<OverlayViewState>({ drawingMode: false, interactive: true, cursor: 'default', sprite: null, whiteboard: false, copying: false });
  readonly actions: OverlayActions;
  readonly popup: ToolbarPopup;
  readonly toolbarLink: ToolbarLink;
  readonly arming = new CopyArming();

  penStyle = DEFAULT_CONFIG.general.penCursorStyle;
  crosshairStyle = DEFAULT_CONFIG.general.crosshairCursorStyle;
  preserveDrawings = DEFAULT_CONFIG.general.preserveDrawings;
  whiteboardPreserveDrawings = DEFAULT_CONFIG.general.whiteboardPreserveDrawings;
  whiteboard = false;
  copyInProgress = false;

  private mode: OverlayMode = 'hidden';
  private copying = false;
  private defaultEntryMode = DEFAULT_CONFIG.general.defaultEntryMode;
  private modeWaiters: (() => void)[] = [];
  private cursorReady = true;
  /** Counts entries into drawing mode, so that the late answer of an earlier one is left alone. */
  private entries = 0;
  private dragMode = DEFAULT_CONFIG.general.dragMode;
  private readonly widthSaver: WidthSaver;
  private readonly theme = new ViewTheme();
  private unlisteners: Unlisten[] = [];
  private stopped = false;

  constructor(private readonly els: OverlayElements) {
    this.engine = new Engine(els.history, els.preview, {
      createSurface: (w, h) => {
        const c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        return c;
      },
      createPath: () => new Path2D(),
      clock: { requestFrame: (cb) => requestAnimationFrame(cb), cancelFrame: (id) => cancelAnimationFrame(id) },
      now: () => performance.now(),
      timers: { setTimeout: (cb, ms) => window.setTimeout(cb, ms), clearTimeout: (id) => window.clearTimeout(id) },
      viewport: windowViewport,
      onChange: () => {
        this.refreshCursor();
        this.toolbarLink?.sync();
      },
    });
    this.layout = new OverlayLayout(this.engine);
    this.text = new TextTool({
      engine: this.engine,
      interactive: () => this.mode === 'drawing',
      now: () => performance.now(),
      openChanged: () => {
        this.pointer.textBoxChanged();
        this.refreshCursor();
      },
    });
    this.widthSaver = new WidthSaver(
      () => this.engine.lineWidths,
      (lineWidths) => invoke('save_line_widths', { lineWidths }),
    );
    this.pointer = new PointerInput({
      engine: this.engine,
      layout: this.layout,
      preview: els.preview,
      history: els.history,
      drawingMode: () => this.mode === 'drawing',
      hidden: () => this.mode === 'hidden',
      nextModeChange: (timeoutMs) => this.nextModeChange(timeoutMs),
      penetration: () => this.mode === 'penetration',
      dragMode: () => this.dragMode,
      textBoxOpen: () => this.text.isOpen,
      commitTextBox: () => this.text.commit(),
      closeTextBox: () => this.text.close(),
      doubleClick: (x, y) => this.text.doubleClick(x, y),
      placeStamp: (x, y) => this.placeStamp(x, y),
      refreshCursor: () => this.refreshCursor(),
      moveSprite: (x, y) => this.moveSprite(x, y),
      widthChanged: (step) => {
        const tool = this.engine.currentTool;
        this.toast.showWidth(step, tool === 'text' || tool === 'stamp' ? 'textSizes' : 'widths');
        this.widthSaver.schedule();
        this.syncLiveInk();
      },
      pressed: () => this.arming.pressed(),
      closePopup: () => {
        if (this.popup.shown && !this.popup.pinned) this.popup.close();
      },
      gestureEnded: () => {
        this.arming.gestureEnded();
        this.liveInk.gestureEnded();
      },
      liveInkArmed: () => this.liveInk.armed,
    });
    this.actions = new OverlayActions(this);
    this.popup = new ToolbarPopup({
      overlayVisible: () => this.mode !== 'hidden',
      layoutReady: () => this.layout.ready,
      settleLayout: () => this.layout.settle(),
      lastPointer: () => ({ client: { ...this.pointer.lastClient }, screen: { ...this.pointer.lastScreen } }),
      viewport: () => ({ width: window.innerWidth, height: window.innerHeight }),
      clearDragging: () => {
        this.pointer.toolbar.dragging = false;
      },
    });
    this.toolbarLink = new ToolbarLink({
      actions: this.actions,
      overlayVisible: () => this.mode !== 'hidden',
      state: () => this.toolbarState(),
      drawing: () => this.engine.isDrawing,
      whiteboard: () => this.whiteboard,
      setLineWidth: (step) => {
        this.engine.setLineWidth(step);
        this.widthSaver.schedule();
        this.syncLiveInk();
      },
      setTextOutline: (outline) => this.setTextOutline(outline),
      togglePin: () => void this.popup.togglePin(),
    });
  }

  /** What the toolbar mirrors. */
  toolbarState(): OverlayToolbarState {
    const e = this.engine;
    return {
      currentTool: e.currentTool,
      currentColor: e.currentColor,
      lineWidth: e.lineWidth,
      textOutline: { ...this.text.outline },
      whiteboardMode: this.whiteboard,
      penetrationMode: this.mode === 'penetration',
      canUndo: e.canUndo(),
      canRedo: e.canRedo(),
      canClear: e.canClear(),
    };
  }

  /** The outline of new text, and of the open text box. */
  private setTextOutline(outline: TextOutline): void {
    const o = normalizeTextOutline(outline);
    this.text.outline = o;
    const box = this.text.box.value;
    if (box) this.text.box.value = { ...box, outline: { ...o } };
  }

  penetration(): boolean {
    return this.mode === 'penetration';
  }

  setCopying(on: boolean): void {
    this.copying = on;
    this.refreshCursor();
  }

  syncState(): void {
    this.toolbarLink.sync();
  }

  private keyOps(): KeyOps {
    const a = this.actions;
    return {
      log: (message, detail) => journal.action(message, { ...detail, reason: 'keyboard' }),
      cancelTextBox: () => this.text.cancel(),
      togglePopup: () => this.popup.toggle(),
      cycleColor: (d) => a.cycleColor(d),
      chooseTool: (tool) => a.chooseTool(tool, 'keyboard'),
      resetStampCounter: () => a.resetStampCounter(),
      enterWhiteboard: () => void a.enterWhiteboardMode(),
      exitWhiteboard: () => a.exitWhiteboardMode(),
      togglePenetration: () => a.togglePenetrationMode(),
      copy: () => a.copy('keyboard'),
      hasSelection: () => a.hasSelection(),
      removeSelected: () => a.removeSelected(),
      clearSelection: () => a.clearSelection(),
      undo: () => a.undo(),
      redo: () => a.redo(),
      exitDrawing: () => a.exitDrawing('keyboard'),
    };
  }

  private readonly onKeyDown = (e: KeyboardEvent) => {
    const held = modifierFromKeyDown(e);
    if (held !== null && held !== this.pointer.modifierHeld) {
      this.pointer.modifierHeld = held;
      this.refreshCursor();
    }
    keyDown(
      e,
      {
        drawingMode: this.mode === 'drawing',
        popupShown: this.popup.shown,
        pinned: this.popup.pinned,
        textBoxOpen: this.text.isOpen,
        tool: this.engine.currentTool,
        whiteboard: this.whiteboard,
        drawing: this.engine.isDrawing,
      },
      this.arming,
      this.keyOps(),
    );
  };

  private readonly onKeyUp = (e: KeyboardEvent) => {
    if (keyUp(e, this.arming).modifierReleased && this.pointer.modifierHeld) {
      this.pointer.modifierHeld = false;
      this.refreshCursor();
    }
  };

  async start(): Promise<void> {
    this.layout.start();
    this.pointer.attach();
    window.addEventListener('keydown', this.onKeyDown);
    window.addEventListener('keyup', this.onKeyUp);
    this.unlisteners.push(listen('overlay-geometry-changed', () => this.layout.onGeometryChanged()));
    // Listening for the mode before asking for the configuration: the host holds a drawing toggle
    // made while this view was starting until that request, and announces it then. It is applied
    // once the configuration is in.
    let early: unknown[] | null = [];
    this.unlisteners.push(listen('overlay-mode-changed', (m) => (early ? early.push(m) : this.onModeChanged(m))));
    try {
      this.applyConfig(await invoke('get_config'), true);
    } catch (err) {
      console.error('Failed to get initial config:', err);
    }
    if (this.stopped) return;
    const missed = early;
    early = null;
    for (const m of missed) this.onModeChanged(m);
    this.unlisteners.push(
      listen('clear-drawing', (b) => this.onClearDrawing(b)),
      listen('compositor-missing', () => this.toast.showMessage(t('overlay.noCompositor'), NO_COMPOSITOR_NOTICE_MS)),
      listen('config-changed', (c) => this.applyConfig(c, false)),
      listen('toolbar-panel-hover', (v) => this.pointer.toolbar.onPanelHover(v)),
      listen('toolbar-dragging', (v) => this.pointer.toolbar.onDragging(v)),
      listen('toolbar-pointer-up', () => this.pointer.onToolbarPointerUp()),
      listen('toolbar-window-closed', () => {
        this.popup.shown = false;
        this.pointer.toolbar.onWindowClosed();
      }),
      listen('toolbar-action', (a) => this.toolbarLink.onAction(a)),
      listen('overlay-state-request', () => this.toolbarLink.sync(true)),
      listen('toolbar-panel-height', (h) => this.popup.onPanelHeight(h)),
    );
  }

  stop(): void {
    this.stopped = true;
    for (const u of this.unlisteners) u();
    this.unlisteners = [];
    window.removeEventListener('keydown', this.onKeyDown);
    window.removeEventListener('keyup', this.onKeyUp);
    this.arming.reset();
    this.layout.stop();
    this.pointer.detach();
    this.widthSaver.flush();
    this.toast.dispose();
    this.theme.dispose();
    this.liveInk.dispose();
    this.engine.destroy();
  }

  /** Applies the configuration; widths only at start, later changes keep the user's widths. */
  applyConfig(config: unknown, withWidths: boolean): void {
    const g = readConfig(config).general;
    this.dragMode = g.dragMode;
    this.penStyle = g.penCursorStyle;
    this.crosshairStyle = g.crosshairCursorStyle;
    this.preserveDrawings = g.preserveDrawings;
    this.whiteboardPreserveDrawings = g.whiteboardPreserveDrawings;
    this.defaultEntryMode = g.defaultEntryMode;
    this.popup.apply(g.toolbarVisibility);
    this.engine.smoothing = g.strokeSmoothing;
    this.engine.setEraserMode(g.eraserMode);
    this.engine.setAngleSnapStep(g.angleSnapStep);
    if (withWidths) this.engine.setLineWidths(g.lineWidths);
    this.theme.applyConfig(config);
    this.refreshCursor();
  }

  /** Resolves after the next mode announcement has been handled, or after the timeout. */
  nextModeChange(timeoutMs: number): Promise<void> {
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        this.modeWaiters = this.modeWaiters.filter((w) => w !== done);
        resolve();
      };
      const timer = setTimeout(done, timeoutMs);
      this.modeWaiters.push(done);
    });
  }

  onModeChanged(payload: unknown): void {
    if (payload !== 'hidden' && payload !== 'drawing' && payload !== 'penetration') return;
    try {
      this.applyMode(payload);
    } finally {
      for (const wake of [...this.modeWaiters]) wake();
    }
  }

  private applyMode(payload: OverlayMode): void {
    const prev = this.mode;
    const m: OverlayMode = payload;
    this.mode = m;
    journal.session('overlay mode changed', { from: prev, to: m });
    this.text.close();
    if (m === 'drawing') {
      this.cursorReady = false;
      this.layout.settler.invalidate();
    } else if (m === 'hidden') {
      this.cursorReady = true;
    }
    this.pointer.listenWindow(m !== 'hidden');

    if (m === 'hidden') {
      this.pointer.finish('cancel');
      this.widthSaver.flush();
      this.pointer.toolbar.clear();
      this.popup.shown = false;
      this.whiteboard = false;
      invoke('set_whiteboard_mode', { active: false }).catch((err) => console.error('Failed to sync whiteboard mode:', err));
      if (this.preserveDrawings) {
        this.engine.clearSelection();
      } else {
        this.engine.hardReset();
        journal.session('canvas hard reset', { reason: 'exit-drawing' });
      }
      this.engine.releaseGestureSurfaces();
    } else if (m === 'drawing') {
      this.pointer.toolbar.clear();
      if (prev === 'hidden') {
        if (!this.popup.pinned) this.popup.shown = false;
        this.engine.currentTool = 'pen';
        if (this.defaultEntryMode === 'whiteboard') {
          void this.actions.enterWhiteboardMode(true);
        } else {
          this.whiteboard = false;
          invoke('set_whiteboard_mode', { active: false }).catch((err) => console.error('Failed to sync whiteboard mode:', err));
        }
      }
      void this.finishDrawingEntry(prev);
    } else {
      this.pointer.finish('cancel');
      this.engine.clearSelection();
    }
    this.refreshCursor();
    this.toolbarLink.sync(true);
  }

  /**
   * The part of entering drawing mode that waits. The layout settles on its
   * own (presses wait for it); the sprite does not need it, as it is placed
   * in window coordinates. With a pointer position already known the cursor
   * is shown there at once; the host's answer then moves it, unless an event
   * of the view has reported a newer position meanwhile.
   */
  private async finishDrawingEntry(prev: OverlayMode): Promise<void> {
    const entry = ++this.entries;
    void this.layout.settle();
    const seq = this.pointer.positionSeq;
    if (this.pointer.positionKnown) this.showCursor();
    let pos: unknown = null;
    try {
      pos = await invoke('get_overlay_pointer_position');
    } catch (err) {
      console.error('Failed to seed pointer position:', err);
    }
    if (this.stopped || entry !== this.entries) return;
    if (isPointerPosition(pos) && this.pointer.positionSeq === seq) {
      this.pointer.seed({ x: pos.x, y: pos.y }, { x: pos.screenX, y: pos.screenY });
    }
    this.showCursor();
    emit('overlay-pointer-screen', { ...this.pointer.lastScreen });
    if (prev !== 'penetration') this.popup.placeAgain();
  }

  private showCursor(): void {
    this.cursorReady = true;
    this.refreshCursor();
    this.placeSprite();
  }

  onClearDrawing(payload: unknown): void {
    if (payload === true) {
      if (this.pointer.gestureInProgress()) this.pointer.finish('end');
      this.engine.clearAll();
      journal.action('canvas cleared', { reason: 'clear-drawing-event' });
    } else {
      if (this.pointer.gestureInProgress()) this.pointer.finish('cancel');
      this.engine.hardReset();
      journal.session('canvas hard reset', { reason: 'clear-drawing-event' });
    }
    this.toolbarLink.sync(true);
  }

  /** Recomputes the system cursor and the sprite from the current state. */
  refreshCursor(): void {
    if (this.stopped) return;
    const tool = this.engine.currentTool;
    const drawingMode = this.mode === 'drawing';
    const penetration = this.mode === 'penetration';
    const move = moveCursorApplies({
      tool,
      dragging: this.engine.isDragging,
      marquee: this.engine.marqueeOpen,
      drawing: this.engine.isDrawing,
      hovered: this.pointer.hover.hovered,
      hoversSelected: this.pointer.hover.hoversSelected,
      dragMode: this.dragMode,
      modifierHeld: this.pointer.modifierHeld,
    });
    const visibility = {
      drawingMode,
      cursorReady: this.cursorReady,
      penetration,
      textBoxOpen: this.text.isOpen,
      copying: this.copying,
      overToolbarPanel: this.pointer.toolbar.overPanel,
      toolbarDragging: this.pointer.toolbar.dragging,
      moveCursor: move,
      tool,
    };
    const shown = spriteShown(visibility);
    const eraserWidth = toolLineWidth('eraser', this.engine.lineWidths.eraser);
    const styles = { pen: this.penStyle, crosshair: this.crosshairStyle };
    const look = spriteFor(tool, styles, this.engine.currentColor, eraserWidth);
    // The host shows the cursor at the pointer itself, from the moment the
    // overlay is shown: it needs no pointer position from here. While hidden
    // it holds the look the next entry starts with (entering picks the pen).
    const hostLook =
      this.mode === 'hidden'
        ? spriteFor('pen', styles, this.engine.currentColor, eraserWidth)
        : spriteShown({ ...visibility, cursorReady: true })
          ? look
          : null;
    this.liveCursor.sync(hostLook);
    const hostShows = shown && this.liveCursor.shows(look);
    // While the host's wet ink traces a stroke its tip is the cursor: a drawn
    // cursor would only trail behind it and redraw the whole view at every move.
    const traced = this.engine.isTracedStroke;
    const sprite = shown && !traced && !hostShows ? look : null;
    const next: OverlayViewState = {
      drawingMode,
      // Hidden as far as the view knows, yet a press can arrive: the host shows
      // the window for drawing before its announcement reaches the view.
      interactive: !penetration,
      cursor: traced || hostShows ? 'none' : systemCursor({ penetration, moveCursor: move, tool, spriteShown: !!sprite }),
      sprite,
      whiteboard: this.whiteboard,
      copying: this.copying,
    };
    if (!sameView(this.view.value, next)) this.view.value = next;
    this.syncLiveInk();
  }

  private syncLiveInk(): void {
    this.liveInk.sync(
      liveInkStyle({
        drawingMode: this.mode === 'drawing',
        penetration: this.mode === 'penetration',
        tool: this.engine.currentTool,
        color: this.engine.currentColor,
        step: this.engine.lineWidths.stroke,
        textBoxOpen: this.text.isOpen,
        dragMode: this.dragMode,
        smoothing: this.engine.smoothing,
        minDistSq: this.engine.getStrokeSamplingStats().minDistSq,
      }),
    );
  }

  /** A stamp with the next label of the current kind at the point. */
  placeStamp(x: number, y: number): void {
    const kind = this.stamps.kind;
    const label = this.stamps.takeLabel();
    this.engine.addStampAction(label, { x, y });
    journal.action('stamp placed', { kind, label });
  }

  /** Puts the sprite's hotspot on the last pointer position. */
  placeSprite(): void {
    this.moveSprite(this.pointer.lastClient.x, this.pointer.lastClient.y);
  }

  private moveSprite(x: number, y: number): void {
    const s = this.view.value.sprite;
    if (!s) return;
    this.els.sprite.style.transform = `translate3d(${x - s.hotX}px, ${y - s.hotY}px, 0)`;
  }
}
