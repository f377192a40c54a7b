// How the global shortcuts reach Quillet, as the Shortcuts page shows it: the
// trigger the desktop portal bound under each card; without the portal, the
// switch that adds Quillet's verbs to GNOME's own shortcuts, or elsewhere how
// to bind the verb in the desktop's keyboard settings.
import { useEffect, useState } from 'preact/hooks';
import { invoke, listen } from '../shared/host';
import { t } from '../shared/i18n';
import type { ShortcutKey, ShortcutRoute } from '../shared/protocol';
import { Switch } from './controls';
import { changeGeneral } from './generalSave';
import { general } from './state';

/** The example line for sway's configuration. */
export const SWAY_EXAMPLE = 'bindsym Ctrl+Shift+d exec quillet --toggle';

/** The host's route, followed while the page shows; null until it answers (or when it cannot). */
export function useShortcutRoute(): ShortcutRoute | null {
  const [route, setRoute] = useState<ShortcutRoute | null>(null);
  useEffect(() => {
    let live = true;
    const stop = listen('shortcut-route-changed', (next) => setRoute(next));
    invoke('get_shortcut_route')
      .then((answer) => live && setRoute(answer))
      .catch((err) => console.error('Failed to read the shortcut route:', err));
    return () => {
      live = false;
      stop();
    };
  }, []);
  return route;
}

/** Under a card: the trigger the desktop portal bound for it. */
export function PortalTrigger({ route, shortcut }: { route: ShortcutRoute | null; shortcut: ShortcutKey }) {
  if (route?.route !== 'portal') return null;
  const trigger = route.triggers[shortcut];
  return (
    <span class="st-trigger">
      {trigger ? t('settings.shortcutRoute.portalTrigger', { trigger }) : t('settings.shortcutRoute.portalUnbound')}
    </span>
  );
}

/** Below the cards, when no route sees every window's keys. */
export function RouteAdvice({ route }: { route: ShortcutRoute | null }) {
  if (route?.route !== 'none') return null;
  if (route.gnome) {
    const on = general.value.gnomeShortcuts;
    return (
      <section class="st-card st-route" data-route="gnome">
        <div class="st-route-row">
          <span class="st-label">{t('settings.shortcutRoute.gnomeSwitch')}</span>
          <Switch
            name="gnomeShortcuts"
            label={t('settings.shortcutRoute.gnomeSwitch')}
            on={on}
            onFlip={() => changeGeneral('gnomeShortcuts', !on, 'Failed to save the GNOME shortcuts setting:')}
          />
        </div>
        <p class="st-route-hint">{t('settings.shortcutRoute.gnomeHint')}</p>
      </section>
    );
  }
  return (
    <section class="st-card st-route" data-route="manual">
      <p class="st-route-hint">{t('settings.shortcutRoute.manual')}</p>
      <code class="st-route-example">{SWAY_EXAMPLE}</code>
    </section>
  );
}
