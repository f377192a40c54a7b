// The toast at the bottom of the overlay; it keeps its last content while fading out.
import { useRef } from 'preact/hooks';
import type { ToastContent } from './toast';

export function ToastView({ content, shown }: { content: ToastContent | null; shown: boolean }) {
  const last = useRef<ToastContent | null>(null);
  if (content) last.current = content;
  const shownContent = last.current;
  return (
    <div class={`overlay-toast${content && shown ? ' visible' : ''}`} role="status">
      {shownContent && (
        <>
          {shownContent.barHeight !== null && (
            <span class="overlay-toast-bar" style={{ height: `${shownContent.barHeight}px` }} />
          )}
          <span>{shownContent.text}</span>
        </>
      )}
    </div>
  );
}
