// Keeps the two layers sized to the window: settles after resizes, ratio
// changes and geometry changes reported by the host.
import type { Engine } from './engine/engine';
import { layerSize, type LayerSize } from './engine/layer';
import { LayoutSettler } from './engine/settle';
import type { Viewport } from './engine/types';

/** Window resizes are settled this long after the last one. */
const RESIZE_DEBOUNCE_MS = 100;
/** A frame wait ends after this long even without a frame (e.g. a hidden window). */
const FRAME_WAIT_TIMEOUT_MS = 32;

function frameWait(): Promise<void> {
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      resolve();
    };
    const frame = requestAnimationFrame(finish);
    const timer = setTimeout(finish, FRAME_WAIT_TIMEOUT_MS);
  });
}

export function windowViewport(): Viewport {
  return { w: window.innerWidth, h: window.innerHeight, dpr: window.devicePixelRatio };
}

export class OverlayLayout {
  readonly settler: LayoutSettler;
  private resizeTimer: ReturnType<typeof setTimeout> | null = null;
  private ratioQuery: MediaQueryList | null = null;

  constructor(private readonly engine: Engine) {
    this.settler = new LayoutSettler({
      frameWait,
      readViewport: windowViewport,
      applySizes: () => {
        const size = this.size();
        return size ? engine.applyLayerSize(size) : false;
      },
      surfacesMatch: () => this.surfacesMatch(),
      rearmWatcher: () => this.watchRatio(),
    });
  }

  get ready(): boolean {
    return this.settler.ready;
  }

  size(): LayerSize | null {
    const v = windowViewport();
    return layerSize(v.w, v.h, v.dpr);
  }

  surfacesMatch(): boolean {
    const size = this.size();
    return !!size && this.engine.layersMatch(size);
  }

  settle(): Promise<void> {
    return this.settler.settle();
  }

  start(): void {
    window.addEventListener('resize', this.onResize);
    this.watchRatio();
    void this.settle();
  }

  stop(): void {
    window.removeEventListener('resize', this.onResize);
    this.ratioQuery?.removeEventListener('change', this.onRatioChange);
    this.ratioQuery = null;
    if (this.resizeTimer !== null) clearTimeout(this.resizeTimer);
    this.resizeTimer = null;
  }

  /**
   * Host reported a new window geometry: settle unless everything already
   * fits. A settling task already running is left to finish: it reads the
   * viewport every frame, and a real resize restarts it anyway. (Restarting
   * it at each of the host's refresh passes kept the layout unready for
   * seconds on a loaded machine.)
   */
  onGeometryChanged(): void {
    if (this.settler.settling) return;
    if (this.ready && this.surfacesMatch()) return;
    void this.settle();
  }

  private readonly onResize = () => {
    if (this.resizeTimer !== null) clearTimeout(this.resizeTimer);
    this.resizeTimer = setTimeout(() => {
      this.resizeTimer = null;
      void this.settle();
    }, RESIZE_DEBOUNCE_MS);
  };

  private readonly onRatioChange = () => {
    this.watchRatio();
    void this.settle();
  };

  /** Watches for the display resolution to leave the current ratio. */
  private watchRatio(): void {
    this.ratioQuery?.removeEventListener('change', this.onRatioChange);
    const dpr = window.devicePixelRatio;
    this.ratioQuery = Number.isFinite(dpr) && dpr > 0 ? window.matchMedia(`(resolution: ${dpr}dppx)`) : null;
    this.ratioQuery?.addEventListener('change', this.onRatioChange);
  }
}
