// When the player writes its saved state: shortly after a change, and now and
// then while music plays (so the position survives a crash).
import type { Clock, TimerHandle } from "./clock";

export const PERSIST_DEBOUNCE_MS = 500;
export const SAVE_WHILE_PLAYING_MS = 10_000;

export interface Saver {
  /** Saves once no further change came for a moment. */
  persist: () => void;
}

export function createSaver(clock: Clock, save: () => void, isPlaying: () => boolean): Saver {
  let timer: TimerHandle | null = null;
  clock.setInterval(() => {
    if (isPlaying()) save();
  }, SAVE_WHILE_PLAYING_MS);
  return {
    persist: () => {
      if (timer !== null) clock.clearTimeout(timer);
      timer = clock.setTimeout(() => {
        timer = null;
        save();
      }, PERSIST_DEBOUNCE_MS);
    },
  };
}
