export type Point = [number, number];

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function coverage(r: number, g: number): number;
export function coverageOfRgb(rgb: ArrayLike<number>, rect: Rect): Float32Array;
export function coverageOfPixels(pixels: Uint32Array): Float32Array;
export function changeMask(bare: ArrayLike<number>, shown: ArrayLike<number>, rect: Rect): Uint8Array;
export function solidDifferences(a: Float32Array, b: Float32Array, rect: Rect, cursor: Uint8Array, full?: number): string[];
export function changedPercent(a: Float32Array, b: Float32Array, cursor: Uint8Array, full?: number): number;
export function strokeLength(path: Point[]): number;
export function bounds(path: Point[], pad: number): Rect;
export function turning(from: Point, step: number, n: number, heading: number, turn: (i: number) => number): Point[];
export const SHAPES: { name: string; path: Point[] }[];
