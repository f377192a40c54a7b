// The Shortcuts page: one card per global hotkey, recorded from the keyboard
// and saved at once; the host answers which bindings it could not take.
import { Info } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { SHORTCUT_FIELDS, type Shortcuts } from '../shared/config';
import { invoke } from '../shared/host';
import { t } from '../shared/i18n';
import { DEFAULT_SHORTCUTS } from '../shared/tools';
import type { ShortcutKey, ShortcutProblem } from '../shared/protocol';
import { readKeyPress, ShortcutSuspension } from './recorder';
import { PortalTrigger, RouteAdvice, useShortcutRoute } from './ShortcutRoute';
import { bindings, takeBindings } from './state';

type BindingKey = keyof Shortcuts;
const BINDING_KEYS = Object.keys(SHORTCUT_FIELDS) as BindingKey[];
/** The host's global shortcuts, held off while a card records. */
const suspension = new ShortcutSuspension((command) => invoke(command));
/** How long a message stays on the page. */
export const MESSAGE_MS = 3000;

interface Message {
  kind: 'success' | 'error';
  text: string;
}

/** One binding the host would not take, worded in the current language. */
export function problemText(problem: ShortcutProblem): string {
  const label = (key: ShortcutKey) => t(`settings.shortcutLabels.${key}`);
  if (problem.kind === 'duplicate' && problem.duplicateOf) {
    return t('settings.shortcutProblems.duplicate', { first: label(problem.duplicateOf), second: label(problem.shortcut) });
  }
  return t(`settings.shortcutProblems.${problem.kind === 'unregistered' ? 'unregistered' : 'invalid'}`, {
    label: label(problem.shortcut),
    binding: problem.binding,
  });
}

/** The message after a save the host answered. */
export function saveMessage(answer: { ok: boolean; failed?: ShortcutProblem[] | null }, savedKey: string): Message {
  const keys = (answer.failed ?? []).map(problemText).join(', ');
  if (!answer.ok) return { kind: 'error', text: t('settings.shortcutsConflict', { keys }) };
  return keys ? { kind: 'success', text: t('settings.shortcutsSavedPartial', { keys }) } : { kind: 'success', text: t(savedKey) };
}

export function ShortcutsPage() {
  const [target, setTarget] = useState<BindingKey | null>(null);
  const [preview, setPreview] = useState('');
  const [message, setMessage] = useState<Message | null>(null);
  const route = useShortcutRoute();
  const clearTimer = useRef<ReturnType<typeof setTimeout>>();

  const show = (next: Message | null) => {
    setMessage(next);
    clearTimeout(clearTimer.current);
    if (next) clearTimer.current = setTimeout(() => setMessage(null), MESSAGE_MS);
  };
  useEffect(() => () => clearTimeout(clearTimer.current), []);

  const save = async (next: Shortcuts) => {
    show(null);
    try {
      const answer = await invoke('save_shortcuts', { shortcuts: next });
      show(saveMessage(answer, 'settings.shortcutsSaved'));
      if (!answer.ok) {
        // The host kept the stored bindings: show them again.
        try {
          takeBindings(await invoke('get_config'));
        } catch (err) {
          console.error('Failed to reload shortcuts:', err);
        }
      }
    } catch (err) {
      console.error('Failed to save shortcuts:', err);
      show({ kind: 'error', text: t('settings.saveFailed') });
    }
  };

  const restoreDefaults = async () => {
    try {
      const answer = await invoke('save_shortcuts', { shortcuts: DEFAULT_SHORTCUTS });
      if (!answer.ok) return;
      bindings.value = { ...DEFAULT_SHORTCUTS };
      show(saveMessage(answer, 'settings.restoredDefaults'));
    } catch (err) {
      console.error('Failed to restore default shortcuts:', err);
    }
  };

  // Installed once: while a card records, every key press in the window is the recorder's.
  const recordingTarget = useRef<BindingKey | null>(null);
  recordingTarget.current = target;
  const onKey = useRef<(event: KeyboardEvent) => void>(() => {});
  onKey.current = (event) => {
    const key = recordingTarget.current;
    if (key === null) return;
    event.preventDefault();
    event.stopPropagation();
    const reading = readKeyPress(event);
    if (reading.kind === 'ignore') return;
    if (reading.kind === 'preview') {
      setPreview(reading.preview);
      return;
    }
    recordingTarget.current = null;
    setTarget(null);
    if (reading.kind === 'cancel') {
      setPreview('');
      return;
    }
    const binding = reading.kind === 'record' ? reading.binding : '';
    setPreview(binding);
    const next = { ...bindings.value, [key]: binding };
    bindings.value = next;
    void save(next);
  };
  useEffect(() => {
    const handler = (event: KeyboardEvent) => onKey.current(event);
    window.addEventListener('keydown', handler, { capture: true });
    return () => window.removeEventListener('keydown', handler, { capture: true });
  }, []);

  // While a card records, the global shortcuts are off so that a bound
  // combination reaches the recorder. Every end of recording turns them back
  // on: a recorded or cleared binding, Escape, Cancel, another page, the view
  // going away, and the window losing the keyboard (the keys no longer come here).
  const recording = target !== null;
  useEffect(() => {
    if (!recording) return;
    suspension.hold();
    const stop = () => {
      recordingTarget.current = null;
      setTarget(null);
      setPreview('');
    };
    const onHidden = () => document.visibilityState === 'hidden' && stop();
    window.addEventListener('blur', stop);
    document.addEventListener('visibilitychange', onHidden);
    return () => {
      window.removeEventListener('blur', stop);
      document.removeEventListener('visibilitychange', onHidden);
      suspension.release();
    };
  }, [recording]);

  return (
    <div class="st-page" data-page="shortcuts">
      <h2 class="st-title">
        {t('settings.shortcutsTitle')}
        <span class="st-info" title={t('settings.comboRequirement', { mod: 'Ctrl' })}>
          <Info size={14} />
        </span>
      </h2>
      {BINDING_KEYS.map((key) => {
        const recording = target === key;
        const binding = bindings.value[key];
        return (
          <section class={`st-card st-shortcut${recording ? ' recording' : ''}`} data-binding={key}>
            <span class="st-label">{t(`settings.shortcutLabels.${key}`)}</span>
            <div class="st-shortcut-value">
              {recording ? (
                <span class="st-preview">{preview || t('settings.pressComboHint')}</span>
              ) : binding ? (
                <kbd class="st-keycap">{binding}</kbd>
              ) : (
                <span class="st-not-set">{t('settings.shortcutNotSet')}</span>
              )}
              <button
                type="button"
                class="st-button"
                onClick={() => {
                  if (recording) {
                    setTarget(null);
                    recordingTarget.current = null;
                    setPreview('');
                    return;
                  }
                  recordingTarget.current = key;
                  setTarget(key);
                  setPreview('');
                  show(null);
                }}
              >
                {recording ? t('settings.cancel') : t('settings.edit')}
              </button>
            </div>
            <PortalTrigger route={route} shortcut={key} />
          </section>
        );
      })}
      <RouteAdvice route={route} />
      <p class={`st-message${message ? ` ${message.kind}` : ''}`} role="status">
        {message?.text ?? ''}
      </p>
      <button type="button" class="st-button st-restore" onClick={() => void restoreDefaults()}>
        {t('settings.restoreDefaults')}
      </button>
    </div>
  );
}
