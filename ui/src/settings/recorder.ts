// The shortcut recorder's reading of one key press: what a press means while a
// binding is being recorded. The names it records are the ones the host's
// binding parser knows; a key it has no name for is passed over, so a recorded
// binding is never refused for its syntax. While it records, the host's global
// shortcuts are suspended, so a combination that is already bound reaches it.

/** The parts of a key press the recorder reads. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export type Reading =
  /** Escape alone: recording ends, the binding stays. */
  | { kind: 'cancel' }
  /** Backspace or Delete alone: the binding becomes empty. */
  | { kind: 'clear' }
  /** A modifier key itself: the held modifiers as a preview; recording goes on. */
  | { kind: 'preview'; preview: string }
  /** A whole binding. */
  | { kind: 'record'; binding: string }
  /** Nothing to record; recording goes on. */
  | { kind: 'ignore' };

/** Keys that are modifiers themselves, AltGr included (it arrives as Ctrl+Alt on some systems). */
const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta', 'OS', 'Super', 'Hyper', 'AltGraph']);

/** Browser key names recorded under a shorter name. */
const RENAMED: Readonly<Record<string, string>> = {
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  ' ': 'Space',
  AudioVolumeUp: 'VolumeUp',
  AudioVolumeDown: 'VolumeDown',
  AudioVolumeMute: 'VolumeMute',
};

/** Named keys the host's binding parser accepts, by the names browsers give them. */
const NAMED_KEYS = new Set([
  'Enter',
  'Tab',
  'Backspace',
  'Delete',
  'Escape',
  'Insert',
  'Home',
  'End',
  'PageUp',
  'PageDown',
  'PrintScreen',
  'Pause',
  'ScrollLock',
  'NumLock',
  'CapsLock',
  'ContextMenu',
  'Help',
  'Clear',
  'MediaPlayPause',
  'MediaStop',
  'MediaTrackNext',
  'MediaTrackPrevious',
  'BrowserBack',
  'BrowserForward',
  'BrowserRefresh',
  'BrowserHome',
  'BrowserSearch',
  'BrowserFavorites',
  'BrowserStop',
  'LaunchMail',
]);

const FUNCTION_KEY = /^F([1-9]|1[0-9]|2[0-4])$/;

/** The held modifiers in binding order. */
function heldModifiers(press: KeyPress): string[] {
  const held: string[] = [];
  if (press.ctrlKey) held.push('Ctrl');
  if (press.altKey) held.push('Alt');
  if (press.shiftKey) held.push('Shift');
  if (press.metaKey) held.push('Super');
  return held;
}

/** The binding's name of a key, or null for a key the binding syntax has no name for. */
export function keyName(key: string): string | null {
  if (key in RENAMED) return RENAMED[key];
  const chars = [...key];
  if (chars.length === 1) {
    const code = key.codePointAt(0)!;
    // Control characters and blanks other than the space bar have no binding name.
    if (code <= 0x20 || (code >= 0x7f && code <= 0xa0) || /\s/u.test(key)) return null;
    const upper = key.toUpperCase();
    // Some letters upper-case to two ("ß" to "SS"); those stay as typed.
    return [...upper].length === 1 ? upper : key;
  }
  if (FUNCTION_KEY.test(key) || NAMED_KEYS.has(key)) return key;
  return null;
}

export function readKeyPress(press: KeyPress): Reading {
  const held = heldModifiers(press);
  if (held.length === 0 && press.key === 'Escape') return { kind: 'cancel' };
  if (held.length === 0 && (press.key === 'Backspace' || press.key === 'Delete')) return { kind: 'clear' };
  if (MODIFIER_KEYS.has(press.key)) return { kind: 'preview', preview: held.length ? `${held.join('+')}+...` : '' };
  if (held.length === 0 && !FUNCTION_KEY.test(press.key)) return { kind: 'ignore' };
  const name = keyName(press.key);
  if (name === null) return { kind: 'ignore' };
  return { kind: 'record', binding: [...held, name].join('+') };
}

type SuspensionCommand = 'suspend_global_shortcuts' | 'resume_global_shortcuts';

/**
 * Holds the host's global shortcuts off while a binding is recorded. The
 * calls go out one after another, so a resume never overtakes the suspend
 * before it; a failed call is logged and the next one still goes out.
 */
export class ShortcutSuspension {
  private held = false;
  private calls: Promise<void> = Promise.resolve();

  constructor(private readonly call: (command: SuspensionCommand) => Promise<unknown>) {}

  /** Recording starts. */
  hold(): void {
    if (this.held) return;
    this.held = true;
    this.send('suspend_global_shortcuts', 'Failed to suspend global shortcuts:');
  }

  /** Recording ends, whichever way. */
  release(): void {
    if (!this.held) return;
    this.held = false;
    this.send('resume_global_shortcuts', 'Failed to resume global shortcuts:');
  }

  private send(command: SuspensionCommand, failure: string): void {
    this.calls = this.calls.then(() =>
      this.call(command).then(
        () => {},
        (err) => console.error(failure, err),
      ),
    );
  }
}
