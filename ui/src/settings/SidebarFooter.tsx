// The lines under the page buttons: the version, then open source and the
// licence (one line of both is wider than the sidebar). Three presses on the
// version start the credits roll.
import { useEffect, useRef, useState } from 'preact/hooks';
import { t } from '../shared/i18n';
import {
  CLOSE_MS,
  HOLD_AFTER_SCROLL_MS,
  SHAKE_MS,
  SUPPORTERS_DATA,
  UNROLL_MS,
  planLabel,
  readSupporters,
  registerPress,
  scrollDurationMs,
  type RollState,
} from './creditsRoll';
import { APP_VERSION } from './links';

export function SettingsSidebarFooter() {
  const [state, setState] = useState<RollState>('idle');
  const [scroll, setScroll] = useState({ ms: 0, px: 0 });
  const stamps = useRef<number[]>([]);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const viewport = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const supporters = readSupporters(SUPPORTERS_DATA);

  const after = (ms: number, fn: () => void) => timers.current.push(setTimeout(fn, ms));
  useEffect(() => () => timers.current.forEach(clearTimeout), []);

  const startScroll = () => {
    setState('scroll');
    const box = viewport.current;
    const inner = list.current;
    if (!box || !inner) {
      after(HOLD_AFTER_SCROLL_MS, () => setState('close'));
      after(HOLD_AFTER_SCROLL_MS + CLOSE_MS, () => setState('idle'));
      return;
    }
    const overflow = Math.max(0, inner.scrollHeight - box.clientHeight);
    const duration = scrollDurationMs(overflow);
    setScroll({ ms: duration, px: overflow });
    after(duration + HOLD_AFTER_SCROLL_MS, () => setState('close'));
    after(duration + HOLD_AFTER_SCROLL_MS + CLOSE_MS, () => setState('idle'));
  };

  const press = (event: MouseEvent) => {
    if (event.button !== 0 || state !== 'idle') return;
    const next = registerPress(stamps.current, Date.now());
    stamps.current = next.stamps;
    if (!next.start) return;
    setState('shake');
    after(SHAKE_MS, () => setState('unroll'));
    after(SHAKE_MS + UNROLL_MS, startScroll);
  };

  const rolled = state === 'unroll' || state === 'scroll';
  return (
    <div class="st-footer-area">
      {(rolled || state === 'close') && (
        <div class={`st-credits ${state}`} role="dialog" aria-label={t('settings.creditsRoll.title')}>
          <div class="st-credits-window" ref={viewport}>
            <div
              class="st-credits-list"
              ref={list}
              style={
                state === 'scroll' ? { transition: `transform ${scroll.ms}ms linear`, transform: `translateY(-${scroll.px}px)` } : undefined
              }
            >
              <p class="st-credits-title">{t('settings.creditsRoll.title')}</p>
              {supporters.length === 0 ? (
                <p class="st-credits-name">{t('settings.creditsRoll.sponsorsEmpty')}</p>
              ) : (
                supporters.map((s) => (
                  <p class="st-credits-name">
                    {s.name}
                    {planLabel(s.plan) && <span class="st-credits-plan"> {planLabel(s.plan)}</span>}
                  </p>
                ))
              )}
              <p class="st-credits-closing">{t('settings.creditsRoll.closing')}</p>
            </div>
          </div>
        </div>
      )}
      <footer class={`st-sidebar-footer${rolled ? ' hidden' : ''}`}>
        <button type="button" class={`st-version${state === 'shake' ? ' shake' : ''}`} onMouseDown={press}>
          {' '}
          v{APP_VERSION}
        </button>
        <span class="st-licence">
          {t('settings.sidebarOpenSource')}
          <span class="st-dot">·</span>
          MIT
        </span>
      </footer>
    </div>
  );
}
