export type InkTest = (r: number, g: number, b: number, a: number) => boolean;

export function countInk(data: ArrayLike<number>, isInk?: InkTest, channels?: 3 | 4): number;
