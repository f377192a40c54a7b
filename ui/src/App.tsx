// Root component: picks the view from the fragment the window was opened with.
import { lazy, Suspense } from 'preact/compat';
import type { ComponentType } from 'preact';
import { viewForFragment, type ViewName } from './shared/route';

const DrawingOverlay = lazy(() => import('./overlay/DrawingOverlay').then((m) => m.DrawingOverlay));
const ToolbarWindow = lazy(() => import('./toolbar/ToolbarWindow').then((m) => m.ToolbarWindow));

export interface AppProps {
  view?: ViewName;
  /** The settings pages, once the bootstrap has loaded them. */
  settings?: ComponentType | null;
}

export function App({ view = viewForFragment(location.hash), settings = null }: AppProps) {
  if (view === 'settings') {
    const root = document.documentElement;
    root.classList.add('settings');
    if (!root.hasAttribute('data-theme')) root.setAttribute('data-theme', 'dark');
    const Settings = settings;
    return Settings ? <Settings /> : null;
  }
  return <Suspense fallback={null}>{view === 'toolbar' ? <ToolbarWindow /> : <DrawingOverlay />}</Suspense>;
}
