// Spaces out retries of one piece of work that keeps failing: the first retry
// after a short wait, each further one after twice the wait, up to a ceiling.
// Work for another key starts afresh.
import type { Clock } from "./clock";

export const RETRY_FIRST_MS = 500;
export const RETRY_MAX_MS = 30_000;

export interface RetryGate {
  /** Whether work for this key may be tried now. */
  open: (key: string) => boolean;
  failed: (key: string) => void;
  succeeded: (key: string) => void;
}

export function createRetryGate(clock: Clock): RetryGate {
  let key: string | null = null;
  let wait = 0;
  let notBefore = 0;
  return {
    open: (k) => k !== key || clock.now() >= notBefore,
    failed: (k) => {
      wait = k === key ? Math.min(RETRY_MAX_MS, wait * 2) : RETRY_FIRST_MS;
      key = k;
      notBefore = clock.now() + wait;
    },
    succeeded: (k) => {
      if (k === key) key = null;
    },
  };
}
