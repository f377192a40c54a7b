import type { ChildProcess } from 'node:child_process';

export interface SessionBusHandle {
  address: string;
  stop(): Promise<void>;
}
export function startSessionBus(): Promise<SessionBusHandle>;

export interface MenuEntry {
  id: number;
  label: string;
  type: string;
}
export interface IconPixmap {
  width: number;
  height: number;
  opaque: number;
  grey: number | null;
}
export class StatusNotifierWatcher {
  static start(busAddress: string): Promise<StatusNotifierWatcher>;
  /** The newest item once `count` items have registered (by default the first); requests go to the newest. */
  item(count?: number): Promise<{ service: string; path: string }>;
  activate(): Promise<null>;
  menu(): Promise<MenuEntry[]>;
  /** The entry with this label, or with this id. */
  click(entry: string | number): Promise<null>;
  pixmaps(): Promise<IconPixmap[]>;
  tooltip(): Promise<string>;
  stop(): Promise<void>;
}

export function startTrayer(): Promise<{ child: ChildProcess; stop(): Promise<void> }>;
