// The configuration record as the views read it: one table of fields per
// record, each with its default and its reading rule, in the order the host
// writes the keys. Every reader and the default record come from these tables.
// The rules tolerate records from older hosts: a missing or unusable value
// reads as its default.
import { DEFAULT_SHORTCUTS, DEFAULT_WIDTH_STEP, WIDTH_STEPS } from './tools';

export type DragMode = 'off' | 'hover' | 'modifier';
export type ToolbarVisibility = 'space' | 'always';
export type EntryMode = 'screen' | 'whiteboard';
export type StrokeSmoothing = 'off' | 'standard' | 'strong';
export type EraserMode = 'stroke' | 'object';
export type PenCursorStyle = 'pen' | 'dot';
export type CrosshairCursorStyle = 'crosshair' | 'dot';
export type ThemePreference = 'dark' | 'light' | 'system';

/** Reading rule of `theme`: "light", "system" or "dark" when it is one of them, else "dark". */
export function readThemePreference(value: unknown): ThemePreference {
  return value === 'light' || value === 'system' || value === 'dark' ? value : 'dark';
}

/** A record as it arrives: any keys, any values. */
type Raw = Readonly<Record<string, unknown>>;

/** One key of a record. */
interface Field<T> {
  /** The value in a fresh configuration; undefined leaves the key out. */
  readonly default: T;
  /** Reads a stored value. */
  readonly read: (value: unknown) => T;
}

type Fields = Readonly<Record<string, Field<unknown>>>;
type ValueOf<F> = F extends Field<infer T> ? T : never;
type Flat<T> = { [K in keyof T]: T[K] } & {};

/** The record a table describes: a field that may read as undefined is an optional key. */
type RecordOf<F extends Fields> = Flat<
  { [K in keyof F as undefined extends ValueOf<F[K]> ? never : K]: ValueOf<F[K]> } & {
    [K in keyof F as undefined extends ValueOf<F[K]> ? K : never]?: Exclude<ValueOf<F[K]>, undefined>;
  }
>;

function asRecord(value: unknown): Raw {
  return typeof value === 'object' && value !== null ? (value as Raw) : {};
}

/** Each field read from `value` (anything; a non-object reads as an empty record). */
function readRecord<F extends Fields>(fields: F, value: unknown): RecordOf<F> {
  const raw = asRecord(value);
  const out: Record<string, unknown> = {};
  for (const [key, f] of Object.entries(fields)) {
    const v = f.read(raw[key]);
    if (v !== undefined) out[key] = v;
  }
  return out as RecordOf<F>;
}

function defaultsOf<F extends Fields>(fields: F): RecordOf<F> {
  const out: Record<string, unknown> = {};
  for (const [key, f] of Object.entries(fields)) if (f.default !== undefined) out[key] = f.default;
  return out as RecordOf<F>;
}

function field<T>(def: T, read: (value: unknown) => T): Field<T> {
  return { default: def, read };
}

/** One of the listed strings, else the default. */
function oneOf<const V extends string>(values: readonly V[], def: NoInfer<V>): Field<V> {
  return field(def, (v) => ((values as readonly unknown[]).includes(v) ? (v as V) : def));
}

function flag(def: boolean): Field<boolean> {
  return field(def, (v) => (typeof v === 'boolean' ? v : def));
}

function text(def: string): Field<string> {
  return field(def, (v) => (typeof v === 'string' ? v : def));
}

/** A record inside the record, read by its own table. */
function nested<F extends Fields>(fields: F): Field<RecordOf<F>> {
  return field(defaultsOf(fields), (v) => readRecord(fields, v));
}

/** A width step: kept when it is one of the steps, else 3. */
export function readWidthStep(value: unknown): number {
  return typeof value === 'number' && (WIDTH_STEPS as readonly number[]).includes(value) ? value : DEFAULT_WIDTH_STEP;
}

/** Angle snap step in degrees when none (or nothing usable) is configured. */
export const DEFAULT_SNAP_STEP = 15;
/** Smallest and largest configurable snap step, in degrees. */
export const MIN_SNAP_STEP = 1;
export const MAX_SNAP_STEP = 90;

/** A step from 1 to 90 degrees is kept (fractions too); anything else is 15, as the host normalises it. */
export function readAngleSnapStep(value: unknown): number {
  return typeof value === 'number' && value >= MIN_SNAP_STEP && value <= MAX_SNAP_STEP ? value : DEFAULT_SNAP_STEP;
}

const widthStep = field(DEFAULT_WIDTH_STEP, readWidthStep);

export const SHORTCUT_FIELDS = {
  toggleDrawing: text(DEFAULT_SHORTCUTS.toggleDrawing),
  clearDrawing: text(DEFAULT_SHORTCUTS.clearDrawing),
  togglePenetration: text(DEFAULT_SHORTCUTS.togglePenetration),
};

const LINE_WIDTH_FIELDS = {
  stroke: widthStep,
  highlighter: widthStep,
  eraser: widthStep,
  text: widthStep,
};

export const GENERAL_FIELDS = {
  /** The host turns the legacy drag flags into a mode before any view reads the record. */
  dragMode: oneOf<DragMode>(['off', 'hover', 'modifier'], 'off'),
  /** Unset: follow the system language. */
  locale: field<string | undefined>(undefined, (v) => (typeof v === 'string' ? v : undefined)),
  preserveDrawings: flag(false),
  whiteboardPreserveDrawings: flag(true),
  angleSnapStep: field(DEFAULT_SNAP_STEP, readAngleSnapStep),
  toolbarVisibility: oneOf<ToolbarVisibility>(['space', 'always'], 'space'),
  defaultEntryMode: oneOf<EntryMode>(['screen', 'whiteboard'], 'screen'),
  eraserMode: oneOf<EraserMode>(['stroke', 'object'], 'stroke'),
  penCursorStyle: oneOf<PenCursorStyle>(['pen', 'dot'], 'pen'),
  crosshairCursorStyle: oneOf<CrosshairCursorStyle>(['crosshair', 'dot'], 'crosshair'),
  strokeSmoothing: oneOf<StrokeSmoothing>(['off', 'standard', 'strong'], 'standard'),
  lineWidths: nested(LINE_WIDTH_FIELDS),
  autoStart: flag(true),
  theme: field('dark', readThemePreference),
  /** Quillet's verbs kept in GNOME's own custom keyboard shortcuts (where no portal binds the shortcuts). */
  gnomeShortcuts: flag(false),
};

export type Shortcuts = RecordOf<typeof SHORTCUT_FIELDS>;
export type LineWidthsConfig = RecordOf<typeof LINE_WIDTH_FIELDS>;
export type GeneralConfig = RecordOf<typeof GENERAL_FIELDS>;

/** The whole configuration, as `get_config` answers and `config-changed` carries it. */
export interface AppConfig {
  shortcuts: Shortcuts;
  general: GeneralConfig;
}

const CONFIG_FIELDS = {
  shortcuts: nested(SHORTCUT_FIELDS),
  general: nested(GENERAL_FIELDS),
};

/** Reads a configuration from the host; anything unusable reads as its default. */
export function readConfig(config: unknown): AppConfig {
  return readRecord(CONFIG_FIELDS, config);
}

/** Each of the four widths read as a step; a missing record gives all four 3. */
export function readLineWidths(value: unknown): LineWidthsConfig {
  return readRecord(LINE_WIDTH_FIELDS, value);
}

function frozen<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    for (const v of Object.values(value)) frozen(v);
    Object.freeze(value);
  }
  return value;
}

/** The record of a fresh configuration, key for key what the host writes. */
export const DEFAULT_CONFIG: Readonly<AppConfig> = frozen(defaultsOf(CONFIG_FIELDS));
