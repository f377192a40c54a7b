import type { ChildProcess } from 'node:child_process';

export const REPO: string;
export const EXECUTABLE: string;
export const OVERLAY_READY: string;
export function quilletEnvironment(home: string, changes?: Record<string, string | undefined>): Record<string, string>;
export function startQuillet(home: string, changes?: Record<string, string | undefined>): { child: ChildProcess; ready: Promise<void> };
export function stopQuillet(app: { child: ChildProcess }, home: string): Promise<void>;
