import type { ChildProcess, SpawnOptions } from 'node:child_process';
import type { Browser } from 'playwright-core';

export function launchChromium(): Promise<Browser>;
export function spawnChromium(args: string[], options: SpawnOptions): ChildProcess;
