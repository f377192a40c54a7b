// The toast at the bottom of the overlay; it keeps its last content while fading out.
import { useRef } from 'preact/hooks';
import { ToolIcon } from '../shared/toolIcons';
import type { ToastContent, ToastMark } from './toast';

/** Size of the tool icon before a tool's name. */
const TOOL_ICON_PX = 18;

function Mark({ mark }: { mark: ToastMark }) {
  switch (mark.kind) {
    case 'tool':
      return (
        <span class="overlay-toast-icon">
          <ToolIcon tool={mark.tool} size={TOOL_ICON_PX} />
        </span>
      );
    case 'color':
      return <span class="overlay-toast-disc" style={{ background: mark.color }} />;
    case 'width':
      return <span class="overlay-toast-bar" style={{ height: `${mark.barHeight}px` }} />;
  }
}

/** `gone`: hidden at once, without fading out (a screen capture must not catch it). */
export function ToastView({ content, shown, gone }: { content: ToastContent | null; shown: boolean; gone: boolean }) {
  const last = useRef<ToastContent | null>(null);
  if (content) last.current = content;
  const shownContent = last.current;
  const state = gone ? ' gone' : content && shown ? ' visible' : '';
  return (
    <div class={`overlay-toast${state}`} role="status">
      {shownContent && (
        <>
          {shownContent.mark && <Mark mark={shownContent.mark} />}
          <span>{shownContent.text}</span>
        </>
      )}
    </div>
  );
}
