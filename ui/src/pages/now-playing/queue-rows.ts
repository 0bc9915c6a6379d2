// The queue panel's rows and texts.
import { countNoun } from "../../shared";
import type { Song } from "../../api/records";

export const QUEUE_ROW = 52;
export const QUEUE_OVERSCAN = 8;
/** The panel's height until it is measured. */
export const ASSUMED_HEIGHT = 600;

/** The queue positions to draw, [start, end), for a scroll offset and a panel height. */
export function queueRange(offset: number, height: number, length: number): [number, number] {
  const start = Math.max(0, Math.floor(offset / QUEUE_ROW) - QUEUE_OVERSCAN);
  const end = Math.min(length, Math.ceil((offset + height) / QUEUE_ROW) + QUEUE_OVERSCAN);
  return [Math.min(start, Math.max(0, end)), Math.max(0, end)];
}

/** Where the panel scrolls to show the current row, or null when it is fully in view. */
export function scrollForIndex(index: number, offset: number, height: number): number | null {
  const top = index * QUEUE_ROW;
  if (top >= offset && top + QUEUE_ROW <= offset + height) return null;
  return Math.max(0, top - QUEUE_ROW);
}

/** The summed durations of the cached songs after `index` (songs not cached count 0). */
export function timeLeft(queue: readonly number[], index: number, songs: { get(id: number): Song | undefined }): number {
  let total = 0;
  for (let i = index + 1; i < queue.length; i++) total += songs.get(queue[i])?.duration ?? 0;
  return total;
}

/** "Song 2 of 5 · 3 songs left (12 min)", or "Nothing queued". */
export function queueLine(length: number, index: number, secondsLeft: number): string {
  if (length === 0) return "Nothing queued";
  const following = length - index - 1;
  let text = `Song ${index + 1} of ${length}`;
  if (following > 0) {
    text += ` · ${countNoun(following, "song")} left`;
    if (secondsLeft > 60) text += ` (${Math.round(secondsLeft / 60)} min)`;
  }
  return text;
}

/** The queue page's header line. */
export function queuePageLine(length: number, index: number): string {
  return `Song ${index + 1} of ${countNoun(length, "song")} · ${countNoun(Math.max(0, length - index - 1), "song")} up next`;
}
