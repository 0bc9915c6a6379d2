// Tells the other windows and the tray what plays, and takes their commands.
import { emit, listen } from "../bridge/events";
import type { UnlistenFn } from "../bridge/events";
import { api } from "../api";
import { usePlayerStore } from "./store";
import { payloadKey, playerStatePayload } from "./state-payload";
import type { PlayerStatePayload } from "./state-payload";
import { makeThrottle } from "./throttle";

const INTERVAL_MS = 500;

export function runPlayerCommand(payload: unknown): void {
  if (!payload || typeof payload !== "object") return;
  const { action, value } = payload as { action?: unknown; value?: unknown };
  const p = usePlayerStore.getState();
  if (action === "toggle") p.toggle();
  else if (action === "next") p.next();
  else if (action === "prev") p.prev();
  else if (action === "seek" && typeof value === "number") p.seek(value);
}

/** Starts publishing `player-state` from the main window; returns the stop function. */
export function startPlayerStatePublisher(): () => void {
  let lastKey: string | null = null;
  const throttle = makeThrottle<PlayerStatePayload>((p) => {
    emit("player-state", p).catch(() => {});
  }, INTERVAL_MS);

  const publish = (forced: boolean) => {
    const payload = playerStatePayload(usePlayerStore.getState());
    const key = payloadKey(payload);
    const changed = key !== lastKey;
    if (changed) {
      lastKey = key;
      api.nowPlaying(payload.title, payload.artist, payload.isPlaying).catch(() => {});
    }
    // A held change is sent with the latest state when the interval ends.
    throttle.offer(() => playerStatePayload(usePlayerStore.getState()), changed || forced);
  };

  const unsubscribe = usePlayerStore.subscribe(() => publish(false));
  const unlisteners: Promise<UnlistenFn>[] = [
    listen("player-command", (e) => runPlayerCommand(e.payload)),
    listen("player-state-request", () => publish(true)),
  ];
  publish(true);

  return () => {
    unsubscribe();
    throttle.stop();
    for (const u of unlisteners) u.then((f) => f()).catch(() => {});
  };
}
