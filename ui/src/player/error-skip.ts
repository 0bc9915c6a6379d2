// After a song fails to play, the player moves on to the next one after a
// short pause, unless something else was chosen meanwhile; after several
// failures in a row it stops trying.
import type { Clock } from "./clock";

export const ERROR_SKIP_MS = 800;
export const MAX_ERROR_SKIPS = 5;

export interface ErrorSkipper {
  /** Something played: the run of failures is over. */
  played: () => void;
  failed: () => void;
}

export function createErrorSkipper(clock: Clock, generation: () => number, skip: () => void): ErrorSkipper {
  let failures = 0;
  return {
    played: () => {
      failures = 0;
    },
    failed: () => {
      failures += 1;
      if (failures >= MAX_ERROR_SKIPS) return;
      const gen = generation();
      clock.setTimeout(() => {
        if (gen === generation()) skip();
      }, ERROR_SKIP_MS);
    },
  };
}
