import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { hostOver, type HostTransport } from '../../src/shared/host';
import { COMMANDS, HOST_EVENTS, VIEW_EVENTS } from '../../src/shared/protocol';

const ROOT = fileURLToPath(new URL('../../../', import.meta.url));

/** The text of every file below `dir` whose name ends in one of `exts`, skipping the folders in `skip`. */
function sources(dir: string, exts: string[], skip: string[] = []): string[] {
  const files = readdirSync(join(ROOT, dir), { recursive: true, encoding: 'utf8' });
  return files
    .filter((f) => exts.some((e) => f.endsWith(e)) && !skip.some((s) => f.startsWith(s)))
    .map((f) => readFileSync(join(ROOT, dir, f), 'utf8'));
}

function matches(texts: string[], pattern: RegExp): string[] {
  return [...new Set(texts.flatMap((t) => [...t.matchAll(pattern)].map((m) => m[1])))].sort();
}

// The host as it ships: its tests, benchmarks, fuzz targets and fakes left out.
const host = sources('host', ['.cpp', '.hpp'], ['tests', 'bench', 'fuzz', join('platform', 'fake')]);
const views = sources('ui/src', ['.ts', '.tsx']);

/** Names the host registers commands under. */
const hostCommands = matches(host, /\b(?:add|add_slow|on_loop)\(\s*"([a-z][a-z0-9_]*)"/g);

/** Events the host emits, by literal or through a named constant. */
const hostEvents = (() => {
  const constants = new Map(host.flatMap((t) => [...t.matchAll(/\b(k\w+)\s*=\s*"([a-z][a-z-]*)"/g)].map((m) => [m[1], m[2]] as const)));
  const args = matches(host, /\bemit_(?:all\(|to\(\s*[^,()]+,)\s*("[a-z-]+"|\w+)/g);
  return [...new Set(args.map((a) => (a.startsWith('"') ? a.slice(1, -1) : constants.get(a))).filter((e) => e !== undefined))].sort();
})();

/** The events the host relays from one view to the others. */
const relayed = matches(
  host.flatMap((t) => [...t.matchAll(/kViewRelayedEvents[^{;]*\{([^}]*)\}/g)].map((m) => m[1])),
  /"([a-z-]+)"/g,
);

const viewInvokes = matches(views, /\binvoke\(\s*['"]([a-z_]+)['"]/g);
const viewListens = matches(views, /\blisten\(\s*['"]([a-z-]+)['"]/g);
const viewEmits = matches(views, /\bemit\(\s*['"]([a-z-]+)['"]/g);

const names = (list: Record<string, unknown>) => Object.keys(list).sort();

describe('protocol against the host and the views', () => {
  it('found the names it checks', () => {
    for (const found of [hostCommands, hostEvents, relayed, viewInvokes, viewListens, viewEmits]) expect(found.length).toBeGreaterThan(0);
  });

  it('lists exactly the host catalogue', () => {
    expect(names(COMMANDS)).toEqual(hostCommands);
  });

  it('every command a view calls is in the list', () => {
    expect(viewInvokes.filter((c) => !Object.hasOwn(COMMANDS, c))).toEqual([]);
  });

  it('lists exactly the events the host emits', () => {
    expect(names(HOST_EVENTS)).toEqual(hostEvents);
  });

  it('lists exactly the view events the host relays', () => {
    expect(Object.keys(VIEW_EVENTS).sort()).toEqual(relayed);
  });

  it('every event a view listens to has a sender: the host or a view', () => {
    const sent = (e: string) => (Object.hasOwn(HOST_EVENTS, e) ? hostEvents.includes(e) : viewEmits.includes(e));
    expect(viewListens.filter((e) => !sent(e))).toEqual([]);
  });

  it('every event a view sends is one the host relays', () => {
    expect(viewEmits.filter((e) => !Object.hasOwn(VIEW_EVENTS, e))).toEqual([]);
  });
});

describe('host calls', () => {
  /** A transport whose commands answer from `answers` (a function: the failure text) and which records what is sent. */
  function fakeHost(answers: Record<string, unknown>) {
    const sent: [string, unknown][] = [];
    const transport: HostTransport = {
      invoke(command, args) {
        sent.push([command, args]);
        if (!(command in answers)) return Promise.reject(`Command ${command} not found`);
        const a = answers[command];
        return typeof a === 'function' ? Promise.reject(a()) : Promise.resolve(a);
      },
      listen: () => () => {},
      emit: (event, payload) => void sent.push([event, payload]),
    };
    return { sent, host: hostOver(() => transport) };
  }

  it.each<[string, Record<string, unknown>, string]>([
    ['a failure', { copy_screen: () => 'no display' }, 'no display'],
    ['a command the host lacks', {}, 'Command copy_screen not found'],
  ])('%s: the host answer stands', async (_, answers, outcome) => {
    const { host: h } = fakeHost(answers);
    await expect(h.invoke('copy_screen')).rejects.toBe(outcome);
  });

  it('sends an empty object for no arguments and null for no payload; wrong names and shapes do not compile', async () => {
    const { sent, host: h } = fakeHost({ get_config: null, set_whiteboard_mode: null });
    await h.invoke('get_config');
    h.emit('overlay-state-request');
    h.emit('toolbar-panel-hover', true);
    expect(sent).toEqual([
      ['get_config', {}],
      ['overlay-state-request', null],
      ['toolbar-panel-hover', true],
    ]);
    // @ts-expect-error: no such command
    await expect(h.invoke('get_konfig')).rejects.toBe('Command get_konfig not found');
    // @ts-expect-error: `active` is a boolean
    await h.invoke('set_whiteboard_mode', { active: 'yes' });
    // @ts-expect-error: the command needs its arguments
    await h.invoke('set_whiteboard_mode');
    // @ts-expect-error: only the host sends this event
    h.emit('config-changed', null);
    // @ts-expect-error: the payload is a boolean
    h.emit('toolbar-dragging', 'yes');
    // @ts-expect-error: no such event
    h.listen('config-change', () => {});
    // @ts-expect-error: the payload is a boolean
    h.listen('toolbar-dragging', (v: string) => v);
  });
});
