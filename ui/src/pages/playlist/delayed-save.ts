// A value stored a moment after its last change, and stored at once when the
// page that edits it is left, hidden or unloaded: an edit is never dropped.
import { useEffect, useRef } from "react";

export class DelayedSave<T> {
  private pending: { value: T } | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly store: (value: T) => void,
    private readonly delayMs: number,
  ) {}

  /** Keeps the newest value and stores it after the delay. */
  schedule(value: T): void {
    this.pending = { value };
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), this.delayMs);
  }

  /** Stores a waiting value now; nothing when none waits. */
  flush(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const pending = this.pending;
    this.pending = null;
    if (pending) this.store(pending.value);
  }

  get waiting(): boolean {
    return this.pending !== null;
  }
}

/**
 * A DelayedSave for a component: flushed when the component goes away (route
 * change), when the window is hidden and when the page unloads.
 */
export function useDelayedSave<T>(store: (value: T) => void, delayMs: number): DelayedSave<T> {
  const storeRef = useRef(store);
  storeRef.current = store;
  const saver = useRef<DelayedSave<T> | null>(null);
  if (saver.current === null) saver.current = new DelayedSave<T>((v) => storeRef.current(v), delayMs);
  useEffect(() => {
    const s = saver.current!;
    const onHide = () => {
      if (document.visibilityState === "hidden") s.flush();
    };
    const onLeave = () => s.flush();
    document.addEventListener("visibilitychange", onHide);
    window.addEventListener("pagehide", onLeave);
    return () => {
      document.removeEventListener("visibilitychange", onHide);
      window.removeEventListener("pagehide", onLeave);
      s.flush();
    };
  }, []);
  return saver.current;
}
