// The floating toolbar window's view.
export function ToolbarWindow() {
  return <div class="toolbar-window" />;
}
