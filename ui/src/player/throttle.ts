// Sends at most one update per interval; an update that arrives too soon is
// held and the latest one goes out when the interval ends.

export interface Throttle<T> {
  /** Sends now when `urgent` or the interval has passed, else holds the value. */
  offer: (value: () => T, urgent: boolean) => void;
  stop: () => void;
}

export function makeThrottle<T>(
  send: (value: T) => void,
  intervalMs: number,
  now: () => number = Date.now,
  // Called as plain functions: the browser's timers refuse another `this`.
  timers: { set: typeof setTimeout; clear: typeof clearTimeout } = {
    set: ((fn: () => void, ms: number) => setTimeout(fn, ms)) as typeof setTimeout,
    clear: ((id: ReturnType<typeof setTimeout>) => clearTimeout(id)) as typeof clearTimeout,
  },
): Throttle<T> {
  let last = -Infinity;
  let held: ReturnType<typeof setTimeout> | null = null;
  let latest: (() => T) | null = null;

  const flush = (value: () => T) => {
    if (held !== null) timers.clear(held);
    held = null;
    latest = null;
    last = now();
    send(value());
  };

  return {
    offer: (value, urgent) => {
      const since = now() - last;
      if (urgent || since >= intervalMs) {
        flush(value);
        return;
      }
      latest = value;
      if (held === null) {
        held = timers.set(() => {
          held = null;
          if (latest) flush(latest);
        }, intervalMs - since);
      }
    },
    stop: () => {
      if (held !== null) timers.clear(held);
      held = null;
      latest = null;
    },
  };
}
