// What the engine shares with its radio half: its own file, so that radio.ts
// needs nothing from engine.ts, which builds the radio.
import type { PlayerState, PlayerStore } from "./types";

/** What the engine shares with its radio half. */
export interface EngineCore {
  get: () => PlayerStore;
  set: (patch: Partial<PlayerState>) => void;
  current: () => HTMLAudioElement;
  /** Raises the load generation and returns it. */
  newGeneration: () => number;
  generation: () => number;
  cancelFadeOut: () => void;
  dropPrimed: () => void;
}
