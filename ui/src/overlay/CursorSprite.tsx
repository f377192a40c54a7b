// Artwork of the drawn cursor sprites; the layer is positioned by the caller.
import { contrastBand, type SpriteLook } from './cursor';

const SHADOW = 'rgba(0,0,0,0.55)';

function Pencil({ color }: { color: string }) {
  // Drawn along the x axis with the tip at the origin, then turned so that the
  // tip sits on the hotspot and the body points up and to the right.
  return (
    <g transform="translate(12 26) rotate(-45)">
      <path d="M0 0 L7 -3.5 L7 3.5 Z" fill="#F3D2A2" stroke="rgba(0,0,0,0.45)" stroke-width="0.8" stroke-linejoin="round" />
      <path d="M0 0 L2.6 -1.3 L2.6 1.3 Z" fill={color} />
      <rect x="7" y="-3.5" width="12" height="7" fill={color} stroke="rgba(0,0,0,0.45)" stroke-width="0.8" />
      <rect x="19" y="-3.5" width="2.5" height="7" fill={contrastBand(color)} stroke="rgba(0,0,0,0.45)" stroke-width="0.8" />
      <rect x="21.5" y="-3.5" width="3.5" height="7" rx="1.5" fill={color} stroke="rgba(0,0,0,0.45)" stroke-width="0.8" />
    </g>
  );
}

function Marker({ color }: { color: string }) {
  return (
    <g transform="translate(5 27) rotate(-45)">
      <path d="M0 -1 L5 -3.5 L5 3.5 L0 1 Z" fill={color} opacity="0.8" stroke="rgba(0,0,0,0.4)" stroke-width="0.8" />
      <rect x="5" y="-4.5" width="3" height="9" fill="#3A3A3C" />
      <rect x="8" y="-5.5" width="17" height="11" rx="2.5" fill={color} stroke="rgba(0,0,0,0.45)" stroke-width="0.8" />
      <rect x="11" y="-2" width="11" height="4" rx="2" fill="rgba(255,255,255,0.35)" />
    </g>
  );
}

function Dot({ color }: { color: string }) {
  return (
    <g>
      <circle cx="8" cy="8" r="4.5" fill="#000" opacity="0.35" />
      <circle cx="8" cy="8" r="3.5" fill={color} />
      <circle cx="8" cy="8" r="3.5" fill="none" stroke={contrastBand(color)} stroke-width="1" opacity="0.85" />
    </g>
  );
}

function Eraser({ size }: { size: number }) {
  const c = size / 2;
  const r = Math.max(2, c - 2);
  const plus = `M${c - 4} ${c} H${c + 4} M${c} ${c - 4} V${c + 4}`;
  return (
    <g>
      <circle cx={c} cy={c} r={r} fill="none" stroke={SHADOW} stroke-width="3" stroke-dasharray="3 2" />
      <circle cx={c} cy={c} r={r} fill="none" stroke="#FFFFFF" stroke-width="1.5" stroke-dasharray="3 2" />
      <path d={plus} stroke={SHADOW} stroke-width="3" stroke-linecap="round" />
      <path d={plus} stroke="#FFFFFF" stroke-width="1" stroke-linecap="round" />
    </g>
  );
}

function Crosshair({ color }: { color: string }) {
  const arms = 'M14 2 V10 M14 18 V26 M2 14 H10 M18 14 H26';
  return (
    <g>
      <path d={arms} stroke="rgba(0,0,0,0.4)" stroke-width="3" stroke-linecap="round" />
      <path d={arms} stroke={color} stroke-width="1.5" stroke-linecap="round" />
      <circle cx="14" cy="14" r="2.5" fill="rgba(0,0,0,0.3)" />
      <circle cx="14" cy="14" r="2" fill={color} />
    </g>
  );
}

/** Extra shadow of the pencil and marker icons, on top of the layer's own light shadow. */
export function spriteShadow(kind: SpriteLook['kind']): string {
  if (kind === 'pen') return 'drop-shadow(2px 4px 6px rgba(0,0,0,0.3))';
  if (kind === 'marker') return 'drop-shadow(1px 2px 3px rgba(0,0,0,0.3))';
  return '';
}

export function SpriteArt({ look }: { look: SpriteLook }) {
  const { kind, size, color } = look;
  return (
    <svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} style={{ display: 'block', filter: spriteShadow(kind) || undefined }}>
      {kind === 'pen' && <Pencil color={color} />}
      {kind === 'marker' && <Marker color={color} />}
      {kind === 'dot' && <Dot color={color} />}
      {kind === 'eraser' && <Eraser size={size} />}
      {kind === 'crosshair' && <Crosshair color={color} />}
    </svg>
  );
}
