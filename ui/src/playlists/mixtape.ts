// A mixtape's arithmetic: its meta with defaults, the two sides, their
// lengths against the tape's capacity, balancing, moving entries and the
// player's tape record.
import { formatTime, PALETTE } from "../shared";
import type { Playlist, Song } from "../api/records";

export const TAPE_LENGTHS = [60, 90, 120] as const;
export type TapeLength = (typeof TAPE_LENGTHS)[number];

export interface MixtapeMeta {
  tape: TapeLength;
  label: string;
  color: string;
  note: string;
}

export interface TapeEntry {
  song: Song;
  entryId: number;
}

export interface Sides {
  a: TapeEntry[];
  b: TapeEntry[];
}

export const LABEL_MAX = 40;
export const NOTE_MAX = 60;

const COLOR = /^#[0-9a-fA-F]{6}$/;

/** The meta a new mixtape is stored with. */
export function newMixtapeMeta(playlist: Pick<Playlist, "id" | "name">): MixtapeMeta {
  return { tape: 60, label: playlist.name, color: PALETTE[playlist.id % PALETTE.length], note: "" };
}

/** A complete meta from a playlist's stored text, each field falling back on its own. */
export function readMixtapeMeta(playlist: Pick<Playlist, "name" | "meta">): MixtapeMeta {
  let raw: unknown = {};
  try {
    raw = playlist.meta ? JSON.parse(playlist.meta) : {};
  } catch {
    raw = {};
  }
  const m = (typeof raw === "object" && raw !== null && !Array.isArray(raw) ? raw : {}) as Record<string, unknown>;
  return {
    tape: (TAPE_LENGTHS as readonly unknown[]).includes(m.tape) ? (m.tape as TapeLength) : 60,
    label: typeof m.label === "string" ? m.label : playlist.name,
    color: typeof m.color === "string" && COLOR.test(m.color) ? m.color : PALETTE[0],
    note: typeof m.note === "string" ? m.note : "",
  };
}

/** "C-60", "C-90", "C-120". */
export function tapeLabel(tape: number): string {
  return `C-${tape}`;
}

/** One side holds half the tape, in seconds. */
export function sideCapacity(tape: number): number {
  return tape * 30;
}

/** Side A: every entry not marked B; side B the rest; each in the order received. */
export function splitBySide(songs: readonly Song[], entryIds: readonly number[], sides: readonly string[]): Sides {
  const a: TapeEntry[] = [];
  const b: TapeEntry[] = [];
  songs.forEach((song, i) => (sides[i] === "B" ? b : a).push({ song, entryId: entryIds[i] }));
  return { a, b };
}

const seconds = (e: TapeEntry) => (Number.isFinite(e.song.duration) ? e.song.duration : 0);

export function sideDuration(entries: readonly TapeEntry[]): number {
  return entries.reduce((sum, e) => sum + seconds(e), 0);
}

/** The side's line: "12:00 of 30:00", with " · 0:01 too long" past its capacity. */
export function sideStatus(duration: number, capacity: number): { text: string; over: boolean; fill: number } {
  const over = duration > capacity;
  const text = `${formatTime(duration)} of ${formatTime(capacity)}` + (over ? ` · ${formatTime(duration - capacity)} too long` : "");
  return { text, over, fill: capacity > 0 ? Math.min(100, (duration / capacity) * 100) : 100 };
}

/** Whether either side runs past the capacity. */
export function doesNotFit(sides: Sides, tape: number): boolean {
  const cap = sideCapacity(tape);
  return sideDuration(sides.a) > cap || sideDuration(sides.b) > cap;
}

/**
 * Moves the boundary between the sides so they are as even as they can be:
 * the songs keep their order; the earliest of equally good cuts wins.
 */
export function balanceSides(sides: Sides): Sides {
  const all = [...sides.a, ...sides.b];
  const total = sideDuration(all);
  let best = 0;
  let bestGap = Math.abs(total);
  let run = 0;
  for (let k = 1; k <= all.length; k++) {
    run += seconds(all[k - 1]);
    const gap = Math.abs(total - 2 * run);
    if (gap < bestGap) {
      best = k;
      bestGap = gap;
    }
  }
  return { a: all.slice(0, best), b: all.slice(best) };
}

export type SideName = "A" | "B";

function swap(list: TapeEntry[], i: number, j: number): TapeEntry[] {
  if (i < 0 || j < 0 || i >= list.length || j >= list.length) return list;
  const next = [...list];
  [next[i], next[j]] = [next[j], next[i]];
  return next;
}

/** Swaps an entry with its neighbour on its side (delta -1 up, +1 down). */
export function moveWithinSide(sides: Sides, side: SideName, index: number, delta: -1 | 1): Sides {
  return side === "A" ? { a: swap(sides.a, index, index + delta), b: sides.b } : { a: sides.a, b: swap(sides.b, index, index + delta) };
}

/** Moves an entry across: from A it opens side B, from B it ends side A. */
export function moveToOtherSide(sides: Sides, side: SideName, index: number): Sides {
  if (side === "A") {
    const entry = sides.a[index];
    if (!entry) return sides;
    return { a: sides.a.filter((_, i) => i !== index), b: [entry, ...sides.b] };
  }
  const entry = sides.b[index];
  if (!entry) return sides;
  return { a: [...sides.a, entry], b: sides.b.filter((_, i) => i !== index) };
}

/** The entry ids of both sides, as the arrange command takes them. */
export function sideIds(sides: Sides): [number[], number[]] {
  return [sides.a.map((e) => e.entryId), sides.b.map((e) => e.entryId)];
}

export interface TapeRecord {
  playlistId: number;
  label: string;
  color: string;
  tape: string;
  ids: number[];
  sides: SideName[];
  durations: number[];
}

/** What the player keeps about a mixtape it plays: side A, then side B. */
export function tapeRecord(playlist: Pick<Playlist, "id" | "name">, meta: MixtapeMeta, sides: Sides): TapeRecord {
  const all = [...sides.a, ...sides.b];
  return {
    playlistId: playlist.id,
    label: meta.label || playlist.name,
    color: meta.color,
    tape: tapeLabel(meta.tape),
    ids: all.map((e) => e.song.id),
    sides: all.map((_, i) => (i < sides.a.length ? "A" : "B")),
    durations: all.map(seconds),
  };
}
