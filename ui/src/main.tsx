import { render } from 'preact';
import { App } from './App';
import { invoke, listen } from './shared/host';
import './shared/i18n';
import { settingsPageForFragment, viewForFragment } from './shared/route';
import { watchHostSystemTheme } from './shared/theme';
import './shared/tokens.css';
import { bootstrapSettings } from './settings/bootstrap';

const mount = document.getElementById('app')!;
const view = viewForFragment(location.hash);
const systemTheme = watchHostSystemTheme();
render(<App view={view} />, mount);

if (view === 'settings') {
  void bootstrapSettings({
    invoke,
    listen,
    systemTheme,
    loadPages: async () => {
      const { SettingsView } = await import('./settings/SettingsView');
      const page = settingsPageForFragment(location.hash);
      render(<App view="settings" settings={() => <SettingsView initialPage={page} />} />, mount);
      await new Promise<void>((r) => requestAnimationFrame(() => r()));
    },
  });
}
