import { describe, expect, it } from 'vitest';
import { hexColor } from '../../../../src/overlay/engine/live-shapes';
import { arrowGeometry } from '../../../../src/overlay/engine/shapes';
import type { ToolId } from '../../../../src/overlay/engine/types';
import type { LiveShape } from '../../../../src/shared/protocol';
import type { Call } from './fakes';
import { setup } from './setup';

type Pt = [number, number];

/** The primitives the recorded canvas calls of one frame draw: what a host painting the primitives must paint. */
function canvasPrimitives(calls: Call[]): LiveShape[] {
  const from = calls.map((c) => c[0]).lastIndexOf('clearRect');
  const out: LiveShape[] = [];
  const state: Record<string, unknown> = {};
  let points: number[] = [];
  let closed = false;
  let ellipse: [number, number, number, number] | null = null;
  let dot: { x: number; y: number; r: number } | null = null;
  for (const [name, args] of calls.slice(from + 1)) {
    if (name.startsWith('=')) state[name.slice(1)] = args[0];
    else if (name === 'beginPath') [points, closed, ellipse, dot] = [[], false, null, null];
    else if (name === 'moveTo' || name === 'lineTo') points.push(args[0] as number, args[1] as number);
    else if (name === 'closePath') closed = true;
    else if (name === 'ellipse') ellipse = args.slice(0, 4) as [number, number, number, number];
    else if (name === 'arc') dot = { x: args[0] as number, y: args[1] as number, r: args[2] as number };
    else if (name === 'stroke' || name === 'fill') {
      const alpha = state.globalAlpha as number;
      const color = hexColor(String(state[name === 'fill' ? 'fillStyle' : 'strokeStyle']))!;
      const width = state.lineWidth as number;
      if (dot) out.push({ points: [dot.x, dot.y], stroke: color, width: dot.r * 2, alpha });
      else if (ellipse) out.push({ ellipse, stroke: color, width, alpha });
      else if (name === 'fill') out.push({ points, closed, fill: color, alpha });
      else out.push({ points, closed, stroke: color, width, alpha });
    }
  }
  return out;
}

/** Starts a shape at the first point and moves to the rest, with or without snapping, then shows a preview frame. */
function drag(tool: ToolId, pts: Pt[], snap = false, color = '#FF3B30') {
  const s = setup();
  s.engine.currentTool = tool;
  s.engine.currentColor = color;
  s.engine.startDraw({ x: pts[0][0], y: pts[0][1] });
  if (pts.length > 1)
    s.engine.drawBatch(
      pts.slice(1).map(([x, y]) => ({ x, y })),
      snap,
    );
  s.env.runFrame();
  return s;
}

const flat = (pts: { x: number; y: number }[]) => pts.flatMap((p) => [p.x, p.y]);
const red = { stroke: '#FF3B30', width: 3, alpha: 1 };

describe('live shape primitives', () => {
  it.each<[string, ToolId, Pt[], boolean, LiveShape[]]>([
    [
      'a line',
      'line',
      [
        [10, 20],
        [110, 70],
      ],
      false,
      [{ points: [10, 20, 110, 70], closed: false, ...red }],
    ],
    [
      'a line snapped to 45°',
      'line',
      [
        [0, 0],
        [100, 90],
      ],
      true,
      [{ points: [0, 0, Math.cos(Math.PI / 4) * Math.hypot(100, 90), Math.sin(Math.PI / 4) * Math.hypot(100, 90)], closed: false, ...red }],
    ],
    [
      'a rectangle dragged up and left',
      'rect',
      [
        [100, 100],
        [40, 70],
      ],
      false,
      [{ points: [40, 70, 100, 70, 100, 100, 40, 100], closed: true, ...red }],
    ],
    [
      'a rectangle made square',
      'rect',
      [
        [100, 100],
        [130, 60],
      ],
      true,
      [{ points: [100, 60, 140, 60, 140, 100, 100, 100], closed: true, ...red }],
    ],
    [
      'an ellipse',
      'ellipse',
      [
        [10, 10],
        [50, 30],
      ],
      false,
      [{ ellipse: [30, 20, 20, 10], ...red }],
    ],
    [
      'an ellipse made a circle',
      'ellipse',
      [
        [10, 10],
        [50, 30],
      ],
      true,
      [{ ellipse: [30, 30, 20, 20], ...red }],
    ],
    [
      'an arrow: its polygon, filled',
      'arrow',
      [
        [0, 0],
        [200, 0],
      ],
      false,
      [{ points: flat(arrowGeometry({ x: 0, y: 0 }, { x: 200, y: 0 }, 3)!.polygon), closed: true, fill: '#FF3B30', alpha: 1 }],
    ],
    ['a press before any move: the dot', 'rect', [[40, 40]], false, [{ points: [40, 40], ...red }]],
    [
      'a tiny line',
      'line',
      [
        [40, 40],
        [40.5, 40],
      ],
      false,
      [{ points: [40, 40, 40.5, 40], closed: false, ...red }],
    ],
    [
      'a tiny rectangle',
      'rect',
      [
        [40, 40],
        [41, 41],
      ],
      false,
      [{ points: [40, 40, 41, 40, 41, 41, 40, 41], closed: true, ...red }],
    ],
    [
      'an arrow shorter than 2 px: nothing',
      'arrow',
      [
        [40, 40],
        [41.5, 40],
      ],
      false,
      [],
    ],
  ])('%s', (_name, tool, pts, snap, want) => {
    const { engine, preview } = drag(tool, pts, snap);
    const got = engine.liveShapePicture();
    expect(got).toEqual(want);
    // One source of geometry: the preview layer draws exactly these.
    expect(canvasPrimitives(preview.calls)).toEqual(got);
  });

  it.each([
    ['#ff3b30', '#FF3B30'],
    ['#ff3b3080', '#FF3B3080'],
    ['#abc', '#AABBCC'],
    [' #abcd', '#AABBCCDD'],
    ['red', null],
    ['rgb(1, 2, 3)', null],
    ['#ff3b3', null],
  ])('the colour %s is sent as %s', (color, want) => {
    expect(hexColor(color)).toBe(want);
  });

  it('a colour the host cannot read sends nothing', () => {
    expect(
      drag(
        'line',
        [
          [0, 0],
          [10, 10],
        ],
        false,
        'hsl(0 100% 50%)',
      ).engine.liveShapePicture(),
    ).toBeNull();
  });

  it('other strokes have no picture', () => {
    expect(
      drag('pen', [
        [0, 0],
        [10, 10],
      ]).engine.liveShapePicture(),
    ).toBeNull();
    expect(setup().engine.liveShapePicture()).toBeNull();
  });

  it('a shape the host paints is left out of the preview layer until it is committed', () => {
    const { engine, preview, history, env } = drag('rect', [
      [10, 10],
      [60, 60],
    ]);
    expect(canvasPrimitives(preview.calls)).toHaveLength(1);
    engine.showStrokeOnHost();
    env.runFrame();
    expect(canvasPrimitives(preview.calls)).toEqual([]);
    // Its moves ask the view for no frame: at a large size each would cost the host a whole-window one.
    engine.drawBatch([{ x: 80, y: 80 }]);
    expect(env.pendingFrames()).toBe(0);
    expect(engine.liveShapePicture()).toEqual([
      { points: [10, 10, 80, 10, 80, 80, 10, 80], closed: true, stroke: '#FF3B30', width: 3, alpha: 1 },
    ]);
    engine.endDraw();
    expect(canvasPrimitives(history.calls)).toEqual([]); // drawn into the cache, then copied
    expect(engine.actions).toHaveLength(1);
    // The next shape is the view's own again until the host is handed it.
    engine.startDraw({ x: 5, y: 5 });
    engine.drawBatch([{ x: 30, y: 30 }]);
    env.runFrame();
    expect(canvasPrimitives(preview.calls)).toHaveLength(1);
  });
});
