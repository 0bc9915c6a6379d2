import { invoke } from "./invoke";
import { currentWindowLabel } from "./window-label";

export interface BridgeEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T = unknown> = (event: BridgeEvent<T>) => void;
export type UnlistenFn = () => void;

// How long a broken event connection waits before it connects again.
const RECONNECT_MS = 1000;

// Handlers of this page by event name. Events reach the page over one
// WebSocket, /events?window=<label>; the server sends every event addressed to
// this window, and the page hands it to the handlers of its name.
const handlers = new Map<string, Set<EventHandler>>();
let socket: WebSocket | null = null;
let ready: Promise<void> | null = null;
let reconnectTimer: ReturnType<typeof setTimeout> | null = null;

function dispatch(data: unknown) {
  if (typeof data !== "string") return;
  let frame: BridgeEvent;
  try {
    frame = JSON.parse(data);
  } catch {
    return;
  }
  if (!frame || typeof frame.event !== "string") return;
  const set = handlers.get(frame.event);
  if (!set) return;
  for (const handler of [...set]) {
    try {
      handler({ event: frame.event, id: frame.id, payload: frame.payload });
    } catch (e) {
      console.error(`event handler of ${frame.event} failed`, e);
    }
  }
}

function hasHandlers() {
  for (const set of handlers.values()) if (set.size > 0) return true;
  return false;
}

// Opens the event connection when it is not open; resolves once it is open,
// or once the attempt has failed (a reconnect is then scheduled).
function connect(): Promise<void> {
  if (ready) return ready;
  ready = new Promise<void>((resolve) => {
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const url = `${scheme}//${location.host}/events?window=${encodeURIComponent(currentWindowLabel())}`;
    let ws: WebSocket;
    try {
      ws = new WebSocket(url);
    } catch {
      ready = null;
      resolve();
      return;
    }
    socket = ws;
    ws.onopen = () => resolve();
    ws.onmessage = (m) => dispatch(m.data);
    ws.onclose = () => {
      resolve();
      if (socket === ws) {
        socket = null;
        ready = null;
        if (hasHandlers() && !reconnectTimer) {
          reconnectTimer = setTimeout(() => {
            reconnectTimer = null;
            if (hasHandlers()) void connect();
          }, RECONNECT_MS);
        }
      }
    };
  });
  return ready;
}

/**
 * Subscribes the page to a named event sent to any target. Resolves, once the
 * page receives events, to a function that drops the handler again.
 */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const eventId = await invoke<number>("plugin:event|listen", {
    event,
    target: { kind: "Any" },
    handler: 0,
  });
  const h = handler as EventHandler;
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(h);
  await connect();
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    const current = handlers.get(event);
    current?.delete(h);
    if (current && current.size === 0) handlers.delete(event);
    invoke("plugin:event|unlisten", { event, eventId }).catch(() => {});
  };
}

/** As `listen`, but the handler runs at most once: it unsubscribes first. */
export async function listenOnce<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  let unlisten: UnlistenFn | null = null;
  let fired = false;
  unlisten = await listen<T>(event, (e) => {
    if (fired) return;
    fired = true;
    unlisten?.();
    handler(e);
  });
  return unlisten;
}

/** Sends an event with a JSON payload to every window. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>("plugin:event|emit", { event, payload: payload ?? null });
}

/** Sends an event to the windows with one label. */
export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return invoke<void>("plugin:event|emit_to", {
    target: { kind: "AnyLabel", label },
    event,
    payload: payload ?? null,
  });
}
