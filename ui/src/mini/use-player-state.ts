// The mini window's copy of the main window's player state.
import { useEffect, useState } from "react";
import { emit, listen } from "../bridge/events";
import type { PlayerStatePayload } from "../player/state-payload";

export function usePlayerState(): PlayerStatePayload | null {
  const [state, setState] = useState<PlayerStatePayload | null>(null);
  useEffect(() => {
    let alive = true;
    const unlisten = listen<PlayerStatePayload>("player-state", (e) => {
      if (alive && e.payload && typeof e.payload === "object") setState(e.payload);
    });
    unlisten.then(() => emit("player-state-request")).catch(() => {});
    return () => {
      alive = false;
      unlisten.then((f) => f()).catch(() => {});
    };
  }, []);
  return state;
}

export function sendCommand(action: "toggle" | "next" | "prev", value?: undefined): void;
export function sendCommand(action: "seek", value: number): void;
export function sendCommand(action: string, value?: number): void {
  emit("player-command", value === undefined ? { action } : { action, value }).catch(() => {});
}
