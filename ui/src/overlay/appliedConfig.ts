// The configuration as the overlay applies it: the settings it keeps for
// later decisions, and the ones it hands on to the engine, the cursor, the
// toolbar popup and the theme.
import { DEFAULT_CONFIG, readConfig, type ToolbarVisibility } from '../shared/config';
import type { CursorStyles } from './cursorPolicy';
import type { Engine } from './engine/engine';

/** Where the settings that are not kept here go. */
export interface ConfigTargets {
  readonly engine: Engine;
  readonly cursorStyles: CursorStyles;
  applyToolbarVisibility(v: ToolbarVisibility): void;
  applyTheme(config: unknown): void;
  /** Called after every application. */
  applied(): void;
}

export class AppliedConfig {
  dragMode = DEFAULT_CONFIG.general.dragMode;
  preserveDrawings = DEFAULT_CONFIG.general.preserveDrawings;
  whiteboardPreserveDrawings = DEFAULT_CONFIG.general.whiteboardPreserveDrawings;
  defaultEntryMode = DEFAULT_CONFIG.general.defaultEntryMode;

  constructor(private readonly targets: ConfigTargets) {}

  /** Applies the configuration; widths only at start, later changes keep the user's widths. */
  apply(config: unknown, withWidths: boolean): void {
    const g = readConfig(config).general;
    const { engine, cursorStyles } = this.targets;
    this.dragMode = g.dragMode;
    cursorStyles.pen = g.penCursorStyle;
    cursorStyles.crosshair = g.crosshairCursorStyle;
    this.preserveDrawings = g.preserveDrawings;
    this.whiteboardPreserveDrawings = g.whiteboardPreserveDrawings;
    this.defaultEntryMode = g.defaultEntryMode;
    this.targets.applyToolbarVisibility(g.toolbarVisibility);
    engine.smoothing = g.strokeSmoothing;
    engine.setEraserMode(g.eraserMode);
    engine.setAngleSnapStep(g.angleSnapStep);
    if (withWidths) engine.setLineWidths(g.lineWidths);
    this.targets.applyTheme(config);
    this.targets.applied();
  }
}
