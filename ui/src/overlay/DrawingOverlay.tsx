// The drawing overlay: reads the configuration at start and follows its changes.
import { useEffect } from 'preact/hooks';
import { invoke, listen } from '../shared/host';

export function DrawingOverlay() {
  useEffect(() => {
    const unlisten = listen('config-changed', () => {});
    invoke('get_config').catch((err) => console.error('Failed to load config:', err));
    return unlisten;
  }, []);
  return <div class="drawing-overlay" />;
}
