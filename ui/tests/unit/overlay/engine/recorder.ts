// A 2D context double for the tool tests: records every method call and
// property write in order, and answers measureText with fixed metrics.
export type Call = [name: string, ...args: unknown[]];

export interface Recorder<C> {
  ctx: C;
  calls: Call[];
  /** Names of the calls, property writes shown as "=name". */
  names(): string[];
}

export function recordingContext<C>(metrics: Partial<TextMetrics> = {}): Recorder<C> {
  const calls: Call[] = [];
  const state: Record<string | symbol, unknown> = {};
  const ctx = new Proxy(state, {
    get(t, prop) {
      if (prop in t) return t[prop];
      if (prop === 'measureText') return (text: string) => (calls.push(['measureText', text]), metrics);
      return (...args: unknown[]) => void calls.push([String(prop), ...args]);
    },
    set(t, prop, value) {
      calls.push([`=${String(prop)}`, value]);
      t[prop] = value;
      return true;
    },
  });
  return { ctx: ctx as C, calls, names: () => calls.map((c) => c[0]) };
}
