import { render } from 'preact';
import { App } from './App';
import { invoke } from './shared/host';
import { settingsPageForFragment, viewForFragment } from './shared/route';
import { bootstrapSettings } from './settings/bootstrap';

const mount = document.getElementById('app')!;
const view = viewForFragment(location.hash);
render(<App view={view} />, mount);

if (view === 'settings') {
  void bootstrapSettings({
    invoke,
    loadPages: async () => {
      const { SettingsView } = await import('./settings/SettingsView');
      const page = settingsPageForFragment(location.hash);
      render(<App view="settings" settings={() => <SettingsView initialPage={page} />} />, mount);
      await new Promise<void>((r) => requestAnimationFrame(() => r()));
    },
  });
}
