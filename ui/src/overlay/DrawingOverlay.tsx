// The drawing overlay: two stacked canvases, the toast and the cursor sprite;
// the controller (its composition root) builds and wires the rest.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { WHITEBOARD_COLOR } from './actions';
import { OverlayController } from './controller';
import { SpriteArt } from './CursorSprite';
import { TextBox } from './TextBox';
import { ToastView } from './ToastView';
import './overlay.css';

declare global {
  interface Window {
    /** The overlay's controller, published only under a fake host for view tests. */
    __quilletOverlay?: OverlayController;
  }
}

export function DrawingOverlay() {
  const historyRef = useRef<HTMLCanvasElement>(null);
  const previewRef = useRef<HTMLCanvasElement>(null);
  const spriteRef = useRef<HTMLDivElement>(null);
  const [ctl, setCtl] = useState<OverlayController | null>(null);

  useEffect(() => {
    const c = new OverlayController({ history: historyRef.current!, preview: previewRef.current!, sprite: spriteRef.current! });
    setCtl(c);
    if (window.__quilletFakeHost) window.__quilletOverlay = c;
    void c.start();
    return () => c.stop();
  }, []);

  const view = ctl?.cursor.view.value;
  const toast = ctl?.toast.current.value ?? null;
  const sprite = view?.sprite ?? null;
  const box = ctl?.text.box.value ?? null;
  const board = view?.whiteboard ? WHITEBOARD_COLOR : undefined;
  const copying = !!view?.copying;

  useLayoutEffect(() => {
    ctl?.placeSprite();
  }, [ctl, sprite]);

  return (
    <div
      class="drawing-overlay"
      style={{ pointerEvents: view?.interactive ? 'auto' : 'none', cursor: view?.cursor ?? 'default', background: board }}
      onContextMenu={(e) => {
        e.preventDefault();
        ctl?.text.contextMenu(e.clientX, e.clientY);
      }}
    >
      <canvas class="overlay-history" ref={historyRef} style={{ background: board }} />
      <canvas class="overlay-preview" ref={previewRef} />
      {ctl && box && (
        // Hidden, not closed, while a screen capture runs: it comes back with its content.
        <div style={{ display: 'contents', visibility: copying ? 'hidden' : undefined }}>
          <TextBox
            state={box}
            onInput={(t) => ctl.text.input(t)}
            onWheel={(dy) => ctl.text.wheel(dy)}
            onCommit={() => ctl.text.commit()}
            onCancel={() => ctl.text.cancelByKey()}
            onContextMenu={(x, y) => ctl.text.contextMenu(x, y)}
          />
        </div>
      )}
      <ToastView content={toast} shown={!!view?.drawingMode} gone={copying} />
      <div class="cursor-sprite" ref={spriteRef} style={{ display: sprite ? 'block' : 'none' }}>
        {sprite && <SpriteArt look={sprite} />}
      </div>
    </div>
  );
}
