// A DevTools session on a page of a running Quillet (the overlay unless told)
// started with QTWEBENGINE_REMOTE_DEBUGGING on the given port (the
// benchmarks' own client).
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function overlaySession(port, url = 'quillet://app/index.html') {
  let target;
  for (let i = 0; i < 200 && !target; i++) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      target = list.find((t) => t.type === 'page' && t.url === url);
    } catch {
      // not listening yet
    }
    if (!target) await sleep(100);
  }
  if (!target) throw new Error(`no page ${url} on the DevTools port ${port}`);
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((r, j) => {
    socket.addEventListener('open', r);
    socket.addEventListener('error', j);
  });
  let nextId = 1;
  const pending = new Map();
  socket.addEventListener('message', (ev) => {
    const msg = JSON.parse(String(ev.data));
    if (msg.id !== undefined && pending.has(msg.id)) {
      pending.get(msg.id)(msg);
      pending.delete(msg.id);
    }
  });
  const send = (method, params = {}) =>
    new Promise((r) => {
      const id = nextId++;
      pending.set(id, r);
      socket.send(JSON.stringify({ id, method, params }));
    });
  const evaluate = async (expression) =>
    (await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result.result.value;
  return { send, evaluate, close: () => socket.close() };
}
