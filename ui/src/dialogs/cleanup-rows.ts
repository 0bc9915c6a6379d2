// The clean-up preview as rows to draw: one heading per song (runs of the same
// song id, in the order received) and one row per change.
import type { TagChange } from "../api";

export const CLEANUP_FIELD_LABELS: Record<TagChange["field"], string> = {
  title: "Title",
  artist: "Artist",
  album: "Album",
  albumArtist: "Album artist",
  composer: "Music director",
  genre: "Genre",
};

export type CleanupRow = { kind: "song"; label: string } | { kind: "change"; index: number };

/** The last two components of a path joined by "/". */
export function pathTail(path: string): string {
  return path.split("/").filter((p) => p !== "").slice(-2).join("/");
}

export function cleanupRows(changes: readonly TagChange[]): { rows: CleanupRow[]; songs: number } {
  const rows: CleanupRow[] = [];
  let songs = 0;
  let last: number | null = null;
  changes.forEach((c, index) => {
    if (c.songId !== last) {
      last = c.songId;
      songs += 1;
      rows.push({ kind: "song", label: pathTail(c.path) });
    }
    rows.push({ kind: "change", index });
  });
  return { rows, songs };
}
