// The settings window's pages. The page named by the fragment is the one shown first.
export interface SettingsViewProps {
  initialPage: string | null;
}

export function SettingsView({ initialPage }: SettingsViewProps) {
  return <main class="settings-view" data-page={initialPage ?? 'general'} />;
}
