// The drawn cursor handed to the host: it shows the sprite's picture at the
// pointer from the moment the overlay is shown and moves it with every
// pointer move, where this view's own sprite waits for the view's frames.
import { render } from 'preact';
import { invoke } from '../shared/host';
import type { CursorPicture } from '../shared/protocol';
import type { SpriteLook } from './cursor';
import { SpriteArt, spriteShadow } from './CursorSprite';

/** The sprite layer's own light shadow (the style sheet's `.cursor-sprite` filter). */
const LAYER_SHADOW = 'drop-shadow(0 3px 3px rgba(0, 0, 0, 0.12))';
/** Room around the sprite for its shadows, in logical pixels. */
const SHADOW_PAD = 10;

function lookKey(look: SpriteLook): string {
  return `${look.kind} ${look.size} ${look.color}`;
}

/** The sprite as the view draws it, shadows included, as a PNG at the device pixel ratio. */
export async function cursorPicture(look: SpriteLook, scale: number): Promise<CursorPicture> {
  const holder = document.createElement('div');
  render(<SpriteArt look={look} />, holder);
  const svg = holder.querySelector('svg')!;
  svg.removeAttribute('style');
  svg.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
  const image = new Image();
  image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(new XMLSerializer().serializeToString(svg))}`;
  await image.decode();
  const side = look.size + 2 * SHADOW_PAD;
  const canvas = document.createElement('canvas');
  canvas.width = Math.ceil(side * scale);
  canvas.height = Math.ceil(side * scale);
  const ctx = canvas.getContext('2d')!;
  ctx.scale(scale, scale);
  ctx.filter = [LAYER_SHADOW, spriteShadow(look.kind)].filter(Boolean).join(' ');
  ctx.drawImage(image, SHADOW_PAD, SHADOW_PAD, look.size, look.size);
  return { dataUrl: canvas.toDataURL('image/png'), hotX: look.hotX + SHADOW_PAD, hotY: look.hotY + SHADOW_PAD, scale };
}

/** Keeps the host's cursor in the look the view wants, and says when the host shows it. */
export class LiveCursorLink {
  private sent: string | null = null;
  private shown: string | null = null;
  private seq = 0;

  /** `shownChanged` runs when the host starts or stops showing a look. */
  constructor(
    private readonly shownChanged: () => void,
    private readonly picture: (look: SpriteLook) => Promise<CursorPicture> = (look) => cursorPicture(look, window.devicePixelRatio || 1),
  ) {}

  /** Hands the look to the host (or takes the cursor back) when it differs from the last one sent. */
  sync(look: SpriteLook | null): void {
    const key = look ? lookKey(look) : '';
    if (key === this.sent) return;
    this.sent = key;
    this.shown = null;
    const seq = ++this.seq;
    const sent = look ? this.picture(look).then((p) => invoke('set_live_cursor', { ...p })) : invoke('set_live_cursor', {});
    sent.then(
      () => {
        if (seq !== this.seq || !look) return;
        this.shown = key;
        this.shownChanged();
      },
      (err) => {
        console.error('Failed to set live cursor:', err);
        if (seq === this.seq) this.sent = null;
      },
    );
  }

  /** The host shows this look at the pointer. */
  shows(look: SpriteLook | null): boolean {
    return !!look && this.shown === lookKey(look);
  }
}
