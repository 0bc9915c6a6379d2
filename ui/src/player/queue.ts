// The queue's pure rules: where playback goes next, shuffling and edits.
// Positions are indexes into the queue; ids may repeat.
import { shuffle as shuffled } from "../kit/shuffle";
import type { Repeat } from "./types";

export const SAVED_QUEUE_LIMIT = 10000;

/** The position that plays when the current song ends by itself, or null. */
export function nextAutoPosition(index: number, length: number, repeat: Repeat): number | null {
  if (repeat === "one") return null;
  if (index + 1 < length) return index + 1;
  if (repeat === "all" && length > 1) return 0;
  return null;
}

export type Advance = { kind: "restart" } | { kind: "load"; position: number } | { kind: "stop" };

/** Going on after an end (manual false) or Next (manual true). */
export function advanceTarget(index: number, length: number, repeat: Repeat, manual: boolean): Advance {
  if (!manual && repeat === "one") return { kind: "restart" };
  if (index + 1 < length) return { kind: "load", position: index + 1 };
  if (repeat === "all" && length > 0) return { kind: "load", position: 0 };
  return { kind: "stop" };
}

export type Back = { kind: "rewind" } | { kind: "load"; position: number };

/** Previous: rewind after 3 s, else the earlier position (wrapping with repeat all). */
export function prevTarget(time: number, index: number, length: number, repeat: Repeat): Back {
  if (time > 3) return { kind: "rewind" };
  if (index > 0) return { kind: "load", position: index - 1 };
  if (repeat === "all" && length > 0) return { kind: "load", position: length - 1 };
  return { kind: "rewind" };
}

/** The entry at `position` first, then every other entry in random order (duplicates kept). */
export function shuffleAround<T>(list: readonly T[], position: number, mix: (l: T[]) => T[] = shuffled): T[] {
  if (position < 0 || position >= list.length) return mix(list.slice());
  const rest = list.slice(0, position).concat(list.slice(position + 1));
  return [list[position], ...mix(rest)];
}

export interface QueueOrder {
  queue: number[];
  original: number[] | null;
  index: number;
}

/** Shuffle on: the current entry leads, the rest follow shuffled; the old order is kept. */
export function shuffleOn(order: QueueOrder, hasCurrent: boolean, mix?: (l: number[]) => number[]): QueueOrder {
  const queue = hasCurrent ? shuffleAround(order.queue, order.index, mix) : (mix ?? shuffled)(order.queue.slice());
  return { queue, original: order.queue.slice(), index: 0 };
}

/** Shuffle off: back to the kept order, on the first entry of the current id. */
export function shuffleOff(order: QueueOrder, currentId: number | null): QueueOrder {
  const queue = order.original ?? order.queue;
  const at = currentId === null ? 0 : queue.indexOf(currentId);
  return { queue, original: null, index: Math.max(0, at) };
}

/** Removes one entry that is not the current one; the same song stays current. */
export function removeAt(order: QueueOrder, position: number): QueueOrder {
  const { queue, original, index } = order;
  if (position === index || position < 0 || position >= queue.length) return order;
  const id = queue[position];
  const nextQueue = queue.slice(0, position).concat(queue.slice(position + 1));
  let nextOriginal = original;
  if (original) {
    const at = original.indexOf(id);
    nextOriginal = at < 0 ? original : original.slice(0, at).concat(original.slice(at + 1));
  }
  return { queue: nextQueue, original: nextOriginal, index: position < index ? index - 1 : index };
}

/** Appends ids to the queue and, when kept, to the unshuffled order. */
export function appendIds(order: QueueOrder, ids: readonly number[]): QueueOrder {
  return {
    queue: order.queue.concat(ids),
    original: order.original ? order.original.concat(ids) : null,
    index: order.index,
  };
}

/** Inserts ids right after the current entry (appended to the unshuffled order). */
export function insertAfterCurrent(order: QueueOrder, ids: readonly number[]): QueueOrder {
  const at = order.index + 1;
  return {
    queue: order.queue.slice(0, at).concat(ids, order.queue.slice(at)),
    original: order.original ? order.original.concat(ids) : null,
    index: order.index,
  };
}

/** Keeps the entries up to and including the current one. */
export function clearUpcoming(order: QueueOrder, hasCurrent: boolean): QueueOrder {
  return { queue: hasCurrent ? order.queue.slice(0, order.index + 1) : [], original: null, index: order.index };
}

/**
 * Cuts a list to at most `limit` entries so that the entry at `keep` stays
 * inside; returns the cut list and where that entry now sits.
 */
export function cutAround<T>(list: readonly T[], keep: number, limit = SAVED_QUEUE_LIMIT): { list: T[]; at: number } {
  if (list.length <= limit) return { list: list.slice(), at: keep };
  // The first `limit` entries when they hold it; else a window from it onwards.
  const start = keep < limit ? 0 : Math.max(0, Math.min(keep, list.length - limit));
  return { list: list.slice(start, start + limit), at: keep - start };
}

/** The order as saved: both lists at most 10000 ids, the index on the same song. */
export function orderForSaving(order: QueueOrder, limit = SAVED_QUEUE_LIMIT): QueueOrder {
  const q = cutAround(order.queue, Math.min(Math.max(order.index, 0), Math.max(order.queue.length - 1, 0)), limit);
  let original: number[] | null = null;
  if (order.original) {
    const id = order.queue[order.index];
    const at = id === undefined ? 0 : Math.max(0, order.original.indexOf(id));
    original = cutAround(order.original, at, limit).list;
  }
  return { queue: q.list, original, index: order.queue.length === 0 ? 0 : q.at };
}

/** Crossfade seconds: the nearest multiple of 0.5 within 0..12. */
export function roundCrossfade(seconds: number): number {
  if (!Number.isFinite(seconds)) return 0;
  return Math.min(12, Math.max(0, Math.round(seconds * 2) / 2));
}

export function nextRepeat(repeat: Repeat): Repeat {
  return repeat === "off" ? "all" : repeat === "all" ? "one" : "off";
}

/** Play counting: the position a song must reach to count as played. */
export function playThreshold(storeDuration: number, songDuration: number): number {
  const d = storeDuration > 0 ? storeDuration : songDuration;
  return Math.min(30, d / 2);
}
