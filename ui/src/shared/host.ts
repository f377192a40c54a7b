// The views' only door to the host: commands, host events and relayed view
// events, named and shaped by the protocol. In the app the transport is the Qt
// web channel's "bridge" object; view tests install a fake host with the same
// surface before the page loads.
import { type CommandArgs, type CommandName, type CommandResult, type EventName, type EventPayload, type ViewEventName } from './protocol';

export type Unlisten = () => void;
type Handler = (payload: unknown) => void;

export interface HostTransport {
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: Handler): Unlisten;
  emit(event: string, payload: unknown): void;
}

/** A command's arguments: optional when it takes none. */
type ArgsParam<C extends CommandName> = {} extends CommandArgs<C> ? [args?: CommandArgs<C>] : [args: CommandArgs<C>];
/** An event's payload: optional when it may be null. */
type PayloadParam<E extends ViewEventName> = null extends EventPayload<E> ? [payload?: EventPayload<E>] : [payload: EventPayload<E>];

export interface Host {
  /** Calls a host command; rejects with the host's error text. */
  invoke<C extends CommandName>(command: C, ...args: ArgsParam<C>): Promise<CommandResult<C>>;
  /** Listens to a host or relayed event; returns the function that stops listening. */
  listen<E extends EventName>(event: E, handler: (payload: EventPayload<E>) => void): Unlisten;
  /** Sends an event that the host relays to every view. */
  emit<E extends ViewEventName>(event: E, ...payload: PayloadParam<E>): void;
}

interface QtSignal<A extends unknown[]> {
  connect(fn: (...args: A) => void): void;
}

interface BridgeObject {
  invoke(id: number, command: string, args: string): void;
  emitEvent(event: string, payload: string): void;
  reply: QtSignal<[number, boolean, string]>;
  hostEvent: QtSignal<[string, string]>;
}

declare global {
  interface Window {
    __quilletFakeHost?: HostTransport;
    QWebChannel?: new (transport: unknown, ready: (channel: { objects: { bridge: BridgeObject } }) => void) => unknown;
    qt?: { webChannelTransport: unknown };
  }
}

/** Parses a JSON text from the host; an empty text stands for null. */
function parsePayload(text: string): unknown {
  return text === '' ? null : JSON.parse(text);
}

/** Transport over the Qt web channel; calls made before it connects wait for it. */
export function webChannelTransport(): HostTransport {
  const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
  const handlers = new Map<string, Set<Handler>>();
  let nextId = 1;

  const bridge = new Promise<BridgeObject>((resolve, reject) => {
    if (!window.QWebChannel || !window.qt) {
      reject(new Error('host bridge unavailable'));
      return;
    }
    new window.QWebChannel(window.qt.webChannelTransport, (channel) => {
      const b = channel.objects.bridge;
      b.reply.connect((id, ok, payload) => {
        const call = pending.get(id);
        if (!call) return;
        pending.delete(id);
        if (ok) call.resolve(parsePayload(payload));
        else call.reject(payload);
      });
      b.hostEvent.connect((event, payload) => {
        const set = handlers.get(event);
        if (!set) return;
        let value: unknown;
        try {
          value = parsePayload(payload);
        } catch (err) {
          console.error(`Malformed payload for event ${event}:`, err);
          return;
        }
        for (const h of [...set]) h(value);
      });
      resolve(b);
    });
  });

  return {
    invoke(command, args) {
      return bridge.then(
        (b) =>
          new Promise((resolve, reject) => {
            const id = nextId++;
            pending.set(id, { resolve, reject });
            b.invoke(id, command, JSON.stringify(args));
          }),
      );
    },
    listen(event, handler) {
      let set = handlers.get(event);
      if (!set) handlers.set(event, (set = new Set()));
      set.add(handler);
      return () => {
        set!.delete(handler);
      };
    },
    emit(event, payload) {
      void bridge.then((b) => b.emitEvent(event, JSON.stringify(payload ?? null)));
    },
  };
}

/** The host over a transport, made on first use. */
export function hostOver(makeTransport: () => HostTransport): Host {
  let transport: HostTransport | undefined;
  const get = () => (transport ??= makeTransport());
  return {
    invoke<C extends CommandName>(command: C, ...[args]: ArgsParam<C>) {
      return get().invoke(command, args ?? {}) as Promise<CommandResult<C>>;
    },
    listen(event, handler) {
      return get().listen(event, handler as Handler);
    },
    emit(event, ...[payload]) {
      get().emit(event, payload ?? null);
    },
  };
}

const host = hostOver(() => window.__quilletFakeHost ?? webChannelTransport());

export const invoke: Host['invoke'] = host.invoke;
export const listen: Host['listen'] = host.listen;
export const emit: Host['emit'] = host.emit;
