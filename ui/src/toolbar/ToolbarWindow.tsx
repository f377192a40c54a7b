// The floating toolbar window's view.
import { useEffect } from 'preact/hooks';
import { invoke, listen } from '../shared/host';
import { ViewTheme } from '../shared/theme';

export function ToolbarWindow() {
  useEffect(() => {
    const theme = new ViewTheme();
    let stopped = false;
    const stopConfig = listen('config-changed', (config) => theme.applyConfig(config));
    invoke('get_config').then(
      (config) => {
        if (!stopped) theme.applyConfig(config);
      },
      (err) => console.error('Failed to load toolbar config:', err),
    );
    return () => {
      stopped = true;
      stopConfig();
      theme.dispose();
    };
  }, []);
  return <div class="toolbar-window" />;
}
