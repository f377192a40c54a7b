// Debian's Chromium for the view tests and the benchmarks, started without
// its background services (this machine's network is closed) and without a GPU.
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';

const CHROMIUM = '/usr/bin/chromium';

const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** Chromium driven through playwright-core. */
export function launchChromium() {
  return chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_FLAGS });
}

/** Chromium as a program of its own (a window on an X display), with `args` after the common flags. */
export function spawnChromium(args, options) {
  return spawn(CHROMIUM, [...CHROMIUM_FLAGS, ...args], options);
}
