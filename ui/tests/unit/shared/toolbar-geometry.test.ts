import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { MonitorBounds } from '../../../src/shared/protocol';
import {
  clampInto,
  DEFAULT_PANEL_HEIGHT,
  EDGE_MARGIN,
  MIN_PANEL_HEIGHT,
  PANEL_WIDTH,
  type Point,
} from '../../../src/shared/toolbarGeometry';

interface ClampCase {
  name: string;
  bounds: MonitorBounds;
  point: Point;
  panelHeight: number;
  expected: Point;
}

/** The toolbar's size, margin and clamp as the host's tests check them too. */
const fixture: { panelWidth: number; defaultPanelHeight: number; minPanelHeight: number; edgeMargin: number; clamp: ClampCase[] } =
  JSON.parse(readFileSync(new URL('../../../../tests/fixtures/toolbar-geometry.json', import.meta.url), 'utf8'));

describe('toolbar geometry shared with the host', () => {
  it("has the host's panel size and edge margin", () => {
    expect({ PANEL_WIDTH, DEFAULT_PANEL_HEIGHT, MIN_PANEL_HEIGHT, EDGE_MARGIN }).toEqual({
      PANEL_WIDTH: fixture.panelWidth,
      DEFAULT_PANEL_HEIGHT: fixture.defaultPanelHeight,
      MIN_PANEL_HEIGHT: fixture.minPanelHeight,
      EDGE_MARGIN: fixture.edgeMargin,
    });
  });

  it.each(fixture.clamp.map((c) => [c.name, c] as const))('clamps as the host does: %s', (_name, c) => {
    expect(clampInto(c.point, c.panelHeight, c.bounds)).toEqual(c.expected);
  });
});
