// The overlay view's composition root: builds the engine, the pointer, the
// mode machine, the cursor policy and the links to the host and the toolbar,
// wires host and key events to them, and tears them down.
import { invoke, listen, type Unlisten } from '../shared/host';
import { journal } from '../shared/journal';
import { t } from '../shared/i18n';
import type { OverlayToolbarState } from '../shared/protocol';
import { normalizeTextOutline, type TextOutline } from '../shared/textOutline';
import { ViewTheme } from '../shared/theme';
import { OverlayActions } from './actions';
import { AppliedConfig } from './appliedConfig';
import { CursorPolicy } from './cursorPolicy';
import { Engine } from './engine/engine';
import { StampCounters } from './engine/stamps';
import { CopyArming, keyDown, keyUp, modifierFromKeyDown, type KeyOps } from './keys';
import { OverlayLayout, windowViewport } from './layout';
import { LiveCursorLink } from './liveCursor';
import { LiveInkLink, liveInkStyle } from './liveInk';
import { LiveLaser } from './liveLaser';
import { LiveShapesLink } from './liveShapes';
import { OverlayModes } from './modes';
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

export class OverlayController {
  readonly engine: Engine;
  readonly layout: OverlayLayout;
  readonly pointer: PointerInput;
  readonly modes: OverlayModes;
  readonly cursor: CursorPolicy;
  readonly config: AppliedConfig;
  readonly toast = new Toast();
  readonly text: TextTool;
  /** Stamp counters: they run on across clears, undo and modes for the life of the view. */
  readonly stamps = new StampCounters();
  readonly liveInk = new LiveInkLink();
  readonly liveShapes = new LiveShapesLink();
  readonly liveLaser: LiveLaser;
  readonly liveCursor = new LiveCursorLink(() => this.refreshCursor());
  readonly actions: OverlayActions;
  readonly popup: ToolbarPopup;
  readonly toolbarLink: ToolbarLink;
  readonly arming = new CopyArming();

  private readonly widthSaver: WidthSaver;
  private readonly theme = new ViewTheme();
  private unlisteners: Unlisten[] = [];
  private stopped = false;

  constructor(els: OverlayElements) {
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
      onLaserChange: (moving) => this.liveLaser.changed(moving),
    });
    this.liveLaser = new LiveLaser({
      trails: () => this.engine.laserTrails,
      now: () => performance.now(),
      timers: { setTimeout: (cb, ms) => window.setTimeout(cb, ms), clearTimeout: (id) => window.clearTimeout(id) },
      drawLaser: (on) => {
        this.engine.drawsLaser = on;
      },
      link: this.liveShapes,
    });
    this.layout = new OverlayLayout(this.engine);
    this.text = new TextTool({
      engine: this.engine,
      interactive: () => this.modes.drawing,
      now: () => performance.now(),
      openChanged: () => {
        this.pointer.gestures.textBoxChanged();
        this.refreshCursor();
        this.toolbarLink.sync();
      },
      closePopup: () => this.closePopup(),
    });
    this.widthSaver = new WidthSaver(
      () => this.engine.lineWidths,
      (lineWidths) => invoke('save_line_widths', { lineWidths }),
    );
    const shapes = this.liveShapes;
    this.pointer = new PointerInput({
      engine: this.engine,
      layout: this.layout,
      preview: els.preview,
      history: els.history,
      drawingMode: () => this.modes.drawing,
      hidden: () => !this.modes.visible,
      nextModeChange: (timeoutMs) => this.modes.nextChange(timeoutMs),
      penetration: () => this.modes.penetration,
      dragMode: () => this.config.dragMode,
      textBoxOpen: () => this.text.isOpen,
      commitTextBox: () => this.text.commit(),
      closeTextBox: () => this.text.close(),
      doubleClick: (x, y) => this.text.doubleClick(x, y),
      placeStamp: (x, y) => this.placeStamp(x, y),
      refreshCursor: () => this.refreshCursor(),
      moveSprite: (x, y) => this.cursor.moveSprite(x, y),
      widthChanged: (step) => {
        const tool = this.engine.currentTool;
        this.toast.showWidth(step, tool === 'text' || tool === 'stamp' ? 'textSizes' : 'widths');
        this.widthSaver.schedule();
        this.syncLiveInk();
      },
      pressed: () => this.arming.pressed(),
      closePopup: () => this.closePopup(),
      gestureEnded: () => {
        this.arming.gestureEnded();
        this.liveInk.gestureEnded();
      },
      liveInkArmed: () => this.liveInk.armed,
      liveShapes: {
        get available() {
          return shapes.available;
        },
        // A shape's picture replaces the laser's on the host: the trails still fading are drawn here again.
        show: (picture) => {
          this.liveLaser.handBack();
          shapes.show(picture);
        },
        clear: () => shapes.clear(),
      },
    });
    this.cursor = new CursorPolicy({
      engine: this.engine,
      liveCursor: this.liveCursor,
      hover: this.pointer.hover,
      toolbar: this.pointer.toolbar,
      sprite: els.sprite,
      mode: () => this.modes.mode,
      whiteboard: () => this.modes.whiteboard,
      textBoxOpen: () => this.text.isOpen,
      dragMode: () => this.config.dragMode,
      modifierHeld: () => this.pointer.modifierHeld,
    });
    this.popup = new ToolbarPopup({
      overlayVisible: () => this.modes.visible,
      layoutReady: () => this.layout.ready,
      settleLayout: () => this.layout.settle(),
      lastPointer: () => ({ client: { ...this.pointer.lastClient }, screen: { ...this.pointer.lastScreen } }),
      viewport: () => ({ width: window.innerWidth, height: window.innerHeight }),
      clearDragging: () => {
        this.pointer.toolbar.dragging = false;
      },
    });
    this.config = new AppliedConfig({
      engine: this.engine,
      cursorStyles: this.cursor.styles,
      applyToolbarVisibility: (v) => this.popup.apply(v),
      applyTheme: (config) => this.theme.applyConfig(config),
      applied: () => this.refreshCursor(),
    });
    this.modes = new OverlayModes({
      engine: this.engine,
      layout: this.layout,
      pointer: this.pointer,
      popup: this.popup,
      cursor: this.cursor,
      preserveDrawings: () => this.config.preserveDrawings,
      defaultEntryMode: () => this.config.defaultEntryMode,
      closeTextBox: () => this.text.close(),
      flushWidths: () => this.widthSaver.flush(),
      enterWhiteboard: () => void this.actions.enterWhiteboardMode(true),
      refreshCursor: () => this.refreshCursor(),
      syncToolbar: (force) => this.toolbarLink.sync(force),
      stopped: () => this.stopped,
    });
    this.actions = new OverlayActions({
      engine: this.engine,
      toast: this.toast,
      stamps: this.stamps,
      cursorStyles: this.cursor.styles,
      gestureInProgress: () => this.pointer.gestures.inProgress(),
      finishGesture: (how) => this.pointer.gestures.finish(how),
      commitTextBox: () => this.text.commit(),
      closeTextBox: () => this.text.close(),
      whiteboard: () => this.modes.whiteboard,
      setWhiteboard: (on) => {
        this.modes.whiteboard = on;
      },
      preserveDrawings: () => this.config.preserveDrawings,
      whiteboardPreserveDrawings: () => this.config.whiteboardPreserveDrawings,
      setCopying: (on) => {
        this.cursor.copying = on;
        this.refreshCursor();
      },
      penetration: () => this.modes.penetration,
      overlayVisible: () => this.modes.visible,
      refreshCursor: () => this.refreshCursor(),
      syncState: () => this.toolbarLink.sync(),
    });
    this.toolbarLink = new ToolbarLink({
      actions: this.actions,
      overlayVisible: () => this.modes.visible,
      state: () => this.toolbarState(),
      drawing: () => this.engine.isDrawing,
      whiteboard: () => this.modes.whiteboard,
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
      whiteboardMode: this.modes.whiteboard,
      penetrationMode: this.modes.penetration,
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

  /** Closes an open, unpinned toolbar popup. */
  private closePopup(): void {
    if (this.popup.shown && !this.popup.pinned) this.popup.close();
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
        drawingMode: this.modes.drawing,
        popupShown: this.popup.shown,
        pinned: this.popup.pinned,
        textBoxOpen: this.text.isOpen,
        tool: this.engine.currentTool,
        whiteboard: this.modes.whiteboard,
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

  /** The page goes (a reload, or its window's view closing): nothing of it may stay drawn by the host. */
  private readonly onPageHide = () => this.handBack();

  /** Takes back the cursor and the live ink handed to the host: only a live view keeps them current. */
  private handBack(): void {
    this.liveCursor.sync(null);
    this.liveInk.sync(null);
  }

  async start(): Promise<void> {
    this.layout.start();
    this.pointer.attach();
    window.addEventListener('keydown', this.onKeyDown);
    window.addEventListener('keyup', this.onKeyUp);
    window.addEventListener('pagehide', this.onPageHide);
    this.unlisteners.push(listen('overlay-geometry-changed', () => this.layout.onGeometryChanged()));
    // Listening for the mode before asking for the configuration: the host holds a drawing toggle
    // made while this view was starting until that request, and announces it then, with what a
    // launch asked of the drawing. They are applied, in order, once the configuration is in.
    let early: (() => void)[] | null = [];
    const inOrder = (handle: (payload: unknown) => void) => (payload: unknown) =>
      early ? early.push(() => handle(payload)) : handle(payload);
    this.unlisteners.push(
      listen(
        'overlay-mode-changed',
        inOrder((m) => this.modes.onChanged(m)),
      ),
      listen(
        'whiteboard-requested',
        inOrder((w) => this.onWhiteboardRequested(w)),
      ),
      listen(
        'undo-requested',
        inOrder(() => this.onUndoRequested()),
      ),
    );
    try {
      this.config.apply(await invoke('get_config'), true);
    } catch (err) {
      console.error('Failed to get initial config:', err);
    }
    if (this.stopped) return;
    const missed = early;
    early = null;
    for (const handle of missed) handle();
    this.unlisteners.push(
      listen('clear-drawing', (b) => this.onClearDrawing(b)),
      listen('compositor-missing', () => this.toast.showMessage(t('overlay.noCompositor'), NO_COMPOSITOR_NOTICE_MS)),
      listen('config-changed', (c) => this.config.apply(c, false)),
      listen('toolbar-panel-hover', (v) => this.pointer.toolbar.onPanelHover(v)),
      listen('toolbar-dragging', (v) => this.pointer.toolbar.onDragging(v)),
      listen('toolbar-pointer-up', () => this.pointer.gestures.onToolbarPointerUp()),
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
    window.removeEventListener('pagehide', this.onPageHide);
    this.handBack();
    this.arming.reset();
    this.layout.stop();
    this.pointer.detach();
    this.widthSaver.flush();
    this.toast.dispose();
    this.theme.dispose();
    this.liveInk.dispose();
    this.liveLaser.dispose();
    this.liveShapes.dispose();
    this.engine.destroy();
  }

  /** "clear-drawing": `true` clears as an undoable step, anything else resets the canvas. */
  private onClearDrawing(payload: unknown): void {
    if (payload === true) {
      if (this.pointer.gestures.inProgress()) this.pointer.gestures.finish('end');
      this.engine.clearAll();
      journal.action('canvas cleared', { reason: 'clear-drawing-event' });
    } else {
      if (this.pointer.gestures.inProgress()) this.pointer.gestures.finish('cancel');
      this.engine.hardReset();
      journal.session('canvas hard reset', { reason: 'clear-drawing-event' });
    }
    this.toolbarLink.sync(true);
  }

  /** "whiteboard-requested": "toggle" as the toolbar's button does, "enter" unless already on; only while shown. */
  private onWhiteboardRequested(payload: unknown): void {
    if (!this.modes.visible || (payload !== 'toggle' && payload !== 'enter')) return;
    if (payload === 'toggle' && this.modes.whiteboard) this.actions.exitWhiteboardMode();
    else void this.actions.enterWhiteboardMode();
  }

  /** "undo-requested": undoes as the key does; only while shown. */
  private onUndoRequested(): void {
    if (this.modes.visible) this.actions.undo();
  }

  /** Recomputes the cursor and the live ink's style from the current state. */
  refreshCursor(): void {
    if (this.stopped) return;
    this.cursor.refresh();
    this.syncLiveInk();
  }

  private syncLiveInk(): void {
    this.liveInk.sync(
      liveInkStyle({
        drawingMode: this.modes.drawing,
        penetration: this.modes.penetration,
        tool: this.engine.currentTool,
        color: this.engine.currentColor,
        widths: this.engine.lineWidths,
        textBoxOpen: this.text.isOpen,
        dragMode: this.config.dragMode,
        smoothing: this.engine.smoothing,
        minDistSq: this.engine.getStrokeSamplingStats().minDistSq,
      }),
    );
  }

  /** A stamp with the next label of the current kind at the point. */
  private placeStamp(x: number, y: number): void {
    const kind = this.stamps.kind;
    const label = this.stamps.takeLabel();
    this.engine.addStampAction(label, { x, y });
    journal.action('stamp placed', { kind, label });
  }

  /** Puts the sprite's hotspot on the last pointer position. */
  placeSprite(): void {
    this.cursor.moveSprite(this.pointer.lastClient.x, this.pointer.lastClient.y);
  }
}
