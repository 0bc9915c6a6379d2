// Reading and writing the saved player under `orvanta.player`.
import { orderForSaving } from "./queue";
import type { PersistedPlayerState, PlayerState } from "./types";

export const PLAYER_KEY = "orvanta.player";

export type StoredSettings = Pick<
  PlayerState,
  "volume" | "muted" | "shuffle" | "repeat" | "crossfade" | "crossfadeAlbums" | "levelling"
>;

/** The stored object, or an empty one when missing or unreadable. */
export function readStoredPlayer(): Record<string, unknown> {
  try {
    const text = localStorage.getItem(PLAYER_KEY);
    if (text === null) return {};
    const value = JSON.parse(text);
    return value && typeof value === "object" && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

export function settingsFrom(stored: Record<string, unknown>): StoredSettings {
  const num = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
  return {
    volume: num(stored.volume) ? Math.min(1, Math.max(0, stored.volume)) : 0.8,
    muted: stored.muted === true,
    shuffle: stored.shuffle === true,
    repeat: stored.repeat === "all" || stored.repeat === "one" ? stored.repeat : "off",
    crossfade: num(stored.crossfade) ? Math.min(12, Math.max(0, stored.crossfade)) : 0,
    crossfadeAlbums: stored.crossfadeAlbums === true,
    levelling: stored.levelling === "track" || stored.levelling === "album" ? stored.levelling : "off",
  };
}

export interface StoredQueue {
  queue: number[];
  original: number[] | null;
  index: number;
  position: number;
}

const isIdList = (v: unknown): v is number[] => Array.isArray(v) && v.every((x) => typeof x === "number");

/** The saved queue, or null when there is none to restore. */
export function queueFrom(stored: Record<string, unknown>): StoredQueue | null {
  if (!isIdList(stored.queue) || stored.queue.length === 0) return null;
  const index = typeof stored.index === "number" && stored.index >= 0 ? Math.floor(stored.index) : 0;
  const position = typeof stored.position === "number" && stored.position > 0 ? stored.position : 0;
  return {
    queue: stored.queue,
    original: isIdList(stored.original) ? stored.original : null,
    index: Math.min(index, stored.queue.length - 1),
    position,
  };
}

/** The state as saved, keys in their fixed order. */
export function persistedState(s: PlayerState, elementTime: number): PersistedPlayerState {
  const order = orderForSaving({ queue: s.queue, original: s.original, index: s.index });
  return {
    volume: s.volume,
    muted: s.muted,
    shuffle: s.shuffle,
    repeat: s.repeat,
    crossfade: s.crossfade,
    crossfadeAlbums: s.crossfadeAlbums,
    levelling: s.levelling,
    queue: order.queue,
    original: order.original,
    index: order.index,
    position: Number.isFinite(elementTime) ? Math.floor(elementTime) : 0,
  };
}

export function writeStoredPlayer(state: PersistedPlayerState): void {
  try {
    localStorage.setItem(PLAYER_KEY, JSON.stringify(state));
  } catch {
    // A full or blocked storage drops the write.
  }
}
