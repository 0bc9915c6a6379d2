// The clean-up preview as rows to draw: one heading per song (runs of the same
// song id, in the order received) and one row per change. Headings are
// labelled only when drawn.
import type { TagChange } from "../api";

export const CLEANUP_FIELD_LABELS: Record<TagChange["field"], string> = {
  title: "Title",
  artist: "Artist",
  album: "Album",
  albumArtist: "Album artist",
  composer: "Music director",
  genre: "Genre",
};

/** The last two components of a path joined by "/". */
export function pathTail(path: string): string {
  return path.split("/").filter((p) => p !== "").slice(-2).join("/");
}

/**
 * The rows to draw, one number each: a change's index, or -(i + 1) for the
 * heading of the song whose first change is i. Kept in a typed array: a preview
 * of the whole library holds a row for every song.
 */
export interface CleanupRows {
  rows: Int32Array;
  songs: number;
}

export function cleanupRows(changes: readonly TagChange[]): CleanupRows {
  const rows = new Int32Array(changes.length * 2);
  let n = 0;
  let songs = 0;
  let last = 0;
  for (let i = 0; i < changes.length; i++) {
    const id = changes[i].songId;
    if (i === 0 || id !== last) {
      rows[n++] = -(i + 1);
      songs += 1;
      last = id;
    }
    rows[n++] = i;
  }
  return { rows: rows.subarray(0, n), songs };
}
