// A small DevTools-protocol client for looking inside the app's web views
// (enabled with QTWEBENGINE_REMOTE_DEBUGGING). Uses Node's WebSocket.

export interface CdpTarget {
  id: string;
  type: string;
  url: string;
  webSocketDebuggerUrl: string;
}

export async function listTargets(port: number): Promise<CdpTarget[]> {
  const res = await fetch(`http://127.0.0.1:${port}/json/list`);
  return (await res.json()) as CdpTarget[];
}

/** Polls until a page target whose URL satisfies the test appears. */
export async function waitForTarget(port: number, test: (url: string) => boolean, timeoutMs = 20_000): Promise<CdpTarget> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const found = (await listTargets(port)).find((t) => t.type === 'page' && test(t.url));
      if (found) return found;
    } catch {
      // the debugging server is not up yet
    }
    if (Date.now() > deadline) throw new Error(`no page target matching ${test} within ${timeoutMs} ms`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export class CdpSession {
  private nextId = 1;
  private pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();

  private constructor(private readonly socket: WebSocket) {
    socket.addEventListener('message', (ev) => {
      const msg = JSON.parse(String(ev.data)) as { id?: number; result?: unknown; error?: { message: string } };
      if (msg.id === undefined) return;
      const call = this.pending.get(msg.id);
      if (!call) return;
      this.pending.delete(msg.id);
      if (msg.error) call.reject(new Error(msg.error.message));
      else call.resolve(msg.result);
    });
  }

  static connect(target: CdpTarget): Promise<CdpSession> {
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(target.webSocketDebuggerUrl);
      socket.addEventListener('open', () => resolve(new CdpSession(socket)));
      socket.addEventListener('error', () => reject(new Error(`cannot connect to ${target.url}`)));
    });
  }

  send<T = unknown>(method: string, params: Record<string, unknown> = {}): Promise<T> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  /** Evaluates an expression in the page (awaiting promises) and returns its value. */
  async evaluate<T = unknown>(expression: string): Promise<T> {
    const r = await this.send<{ result: { value?: T }; exceptionDetails?: { text: string } }>('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (r.exceptionDetails) throw new Error(`page threw: ${r.exceptionDetails.text}`);
    return r.result.value as T;
  }

  close(): void {
    this.socket.close();
  }
}

let nextPort = 9400 + (process.pid % 200);
/** A debugging port for one app start (distinct per start within a run). */
export function debugPort(): number {
  return nextPort++;
}
