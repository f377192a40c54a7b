// Where the toolbar says the pointer is: over its panel, or dragging the
// toolbar window. Both hide the drawn cursor and stop it following the pointer.
export class ToolbarPresence {
  /** Set while the pointer is over the toolbar panel. */
  overPanel = false;
  /** Set while the toolbar window is being dragged. */
  dragging = false;

  /** `changed`: the flags changed (the cursor is recomputed). */
  constructor(private readonly changed: () => void) {}

  /** "toolbar-panel-hover": a false payload is ignored while the toolbar is dragged. */
  onPanelHover(over: unknown): void {
    if (over !== true && this.dragging) return;
    this.overPanel = over === true;
    this.changed();
  }

  /** "toolbar-dragging": dragging the toolbar puts the pointer over it. */
  onDragging(dragging: unknown): void {
    this.dragging = dragging === true;
    if (this.dragging) this.overPanel = true;
    this.changed();
  }

  /** "toolbar-window-closed". */
  onWindowClosed(): void {
    this.clear();
    this.changed();
  }

  /** A move over the overlay itself: the pointer has left the panel. */
  leftPanel(): void {
    if (!this.overPanel) return;
    this.overPanel = false;
    this.changed();
  }

  clear(): void {
    this.overPanel = false;
    this.dragging = false;
  }
}
