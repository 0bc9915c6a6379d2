// One play counted per load of a song, once it has really played long enough.
import { playThreshold } from "./queue";
import type { Song } from "./types";

export interface PlayCounter {
  /** A new song was loaded or switched to: it has not been counted yet. */
  reset: () => void;
  /** Called as the element's time moves; records the play once. */
  check: (el: Pick<HTMLMediaElement, "paused" | "currentTime">, state: { current: Song | null; duration: number }) => void;
}

export function createPlayCounter(record: (songId: number) => void): PlayCounter {
  let counted = false;
  return {
    reset: () => {
      counted = false;
    },
    // Counted only while the element really plays: restoring a saved position
    // or seeking while paused is no listening.
    check: (el, s) => {
      if (counted || !s.current || el.paused) return;
      if (el.currentTime < playThreshold(s.duration, s.current.duration)) return;
      counted = true;
      record(s.current.id);
    },
  };
}
