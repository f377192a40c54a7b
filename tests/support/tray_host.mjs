// Tray hosts for the end-to-end tests and the benchmarks: a private D-Bus
// session bus, a StatusNotifierWatcher stand-in on it that also plays the
// panel (status_notifier_watcher.py), and Debian's trayer as an XEmbed tray.
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { REPO } from './quillet.mjs';

/** Resolves with the first match of pattern in the child's output, or rejects when it ends first or after 10 s. */
function firstMatch(child, pattern, what) {
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error(`${what}: nothing within 10 s; ${out}${err}`)), 10_000);
    child.stderr.on('data', (c) => (err += c));
    const onData = (c) => {
      out += c;
      const found = pattern.exec(out);
      if (!found) return;
      clearTimeout(timer);
      child.stdout.off('data', onData);
      resolve(found);
    };
    child.stdout.on('data', onData);
    child.once('exit', () => {
      clearTimeout(timer);
      reject(new Error(`${what} ended: ${out}${err}`));
    });
  });
}

function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const ended = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  return ended;
}

/** A D-Bus session bus of its own. */
export async function startSessionBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const [, address] = await firstMatch(daemon, /^(\S+)\n/m, 'dbus-daemon');
  return { address, stop: () => stopChild(daemon) };
}

export class StatusNotifierWatcher {
  #child;
  #next = 1;
  #pending = new Map();
  #items = [];
  #itemWaiters = [];

  constructor(child) {
    this.#child = child;
    let buffered = '';
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      let end;
      while ((end = buffered.indexOf('\n')) >= 0) {
        const line = buffered.slice(0, end);
        buffered = buffered.slice(end + 1);
        if (line.startsWith('{')) this.#take(JSON.parse(line));
      }
    });
  }

  /** Starts the stand-in on the bus; resolves once it owns the watcher's name. */
  static async start(busAddress) {
    const child = spawn('/usr/bin/python3', [join(REPO, 'tests', 'support', 'status_notifier_watcher.py')], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    await firstMatch(child, /^ready$/m, 'StatusNotifierWatcher stand-in');
    return new StatusNotifierWatcher(child);
  }

  #take(record) {
    if (record.event === 'registered') {
      this.#items.push({ service: record.service, path: record.path });
      for (const wake of this.#itemWaiters.splice(0)) wake();
      return;
    }
    const call = this.#pending.get(record.id);
    if (!call) return;
    this.#pending.delete(record.id);
    if (record.ok) call.resolve(record.value);
    else call.reject(new Error(record.error));
  }

  #request(op, fields = {}) {
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      this.#child.stdin.write(`${JSON.stringify({ id, op, ...fields })}\n`);
    });
  }

  /** Resolves with the newest item once `count` items have registered (by default the first). */
  item(count = 1) {
    if (this.#items.length >= count) return Promise.resolve(this.#items.at(-1));
    return new Promise((resolve) => this.#itemWaiters.push(() => this.item(count).then(resolve)));
  }

  /** What a left click in the panel does: Activate on the item. */
  activate() {
    return this.#request('activate');
  }

  /** The item's menu entries, in order: { id, label, type } ("separator" or "standard"). */
  menu() {
    return this.#request('menu');
  }

  /** Chooses the menu entry with this label (or, given a number, this id), as the panel does on a click. */
  click(entry) {
    return this.#request('click', typeof entry === 'number' ? { entry } : { label: entry });
  }

  /** The item's icon images: { width, height, opaque, grey } (grey: the mean level of the opaque pixels). */
  pixmaps() {
    return this.#request('pixmaps');
  }

  /** The item's tooltip title. */
  tooltip() {
    return this.#request('tooltip');
  }

  stop() {
    return stopChild(this.#child);
  }
}

/**
 * Debian's trayer as the XEmbed system tray, in the top right corner of the
 * display in $DISPLAY; resolves once its panel window exists (an icon shown
 * before the tray takes it is embedded once it does).
 */
export async function startTrayer() {
  const child = spawn(
    'trayer',
    ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32', '--SetDockType', 'true', '--transparent', 'false'],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const deadline = Date.now() + 10_000;
  for (;;) {
    if (child.exitCode !== null) throw new Error('trayer ended');
    let owner = '';
    try {
      owner = execFileSync('xdotool', ['search', '--name', '^panel$']).toString().trim();
    } catch {
      // not up yet
    }
    if (owner) break;
    if (Date.now() > deadline) throw new Error('trayer did not show its panel within 10 s');
    await new Promise((r) => setTimeout(r, 50));
  }
  return { child, stop: () => stopChild(child) };
}
