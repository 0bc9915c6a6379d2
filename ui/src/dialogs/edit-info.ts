// The rules of the Edit Info dialog: its fields, which values several songs
// share, and the patch a save sends.
import type { TagFields, TagPatch } from "../api";

export type { TagFields };

/** The most songs whose tags are read to find the values they share. */
export const EDIT_INFO_LIMIT = 50;

export type TagFieldKey = "title" | "artist" | "album" | "albumArtist" | "composer" | "genre" | "year" | "track" | "disc";

export interface TagFieldDef {
  key: TagFieldKey;
  label: string;
  /** A third of the row, with a numeric keyboard. */
  narrow?: boolean;
  /** Shown only when one song is edited. */
  oneOnly?: boolean;
}

export const TAG_FIELDS: readonly TagFieldDef[] = [
  { key: "title", label: "Title", oneOnly: true },
  { key: "artist", label: "Artist (singers)" },
  { key: "album", label: "Album / Movie" },
  { key: "albumArtist", label: "Album artist" },
  { key: "composer", label: "Music director" },
  { key: "genre", label: "Genre" },
  { key: "year", label: "Year", narrow: true },
  { key: "track", label: "Track", narrow: true, oneOnly: true },
  { key: "disc", label: "Disc", narrow: true },
];

export type FieldValues = Record<TagFieldKey, string>;

export function emptyValues(): FieldValues {
  return { title: "", artist: "", album: "", albumArtist: "", composer: "", genre: "", year: "", track: "", disc: "" };
}

/**
 * The starting values: a field that every read song shares (null counting as
 * empty) is filled; any other field, and every field when more songs are edited
 * than were read, is mixed and starts empty.
 */
export function commonValues(read: readonly TagFields[], songCount: number): { values: FieldValues; mixed: Set<TagFieldKey> } {
  const values = emptyValues();
  const mixed = new Set<TagFieldKey>();
  for (const { key } of TAG_FIELDS) {
    const distinct = new Set(read.map((t) => (t[key] === null || t[key] === undefined ? "" : String(t[key]))));
    if (distinct.size === 1 && songCount <= EDIT_INFO_LIMIT) values[key] = [...distinct][0];
    else mixed.add(key);
  }
  return { values, mixed };
}

export type CoverChoice = { kind: "keep" } | { kind: "chosen"; path: string } | { kind: "removed" };

export interface EditState {
  values: FieldValues;
  touched: ReadonlySet<TagFieldKey>;
  lyrics: string;
  lyricsTouched: boolean;
  cover: CoverChoice;
  oneSong: boolean;
}

/** Touched fields, the lyrics when touched, and a chosen or removed cover. */
export function changeCount(s: EditState): number {
  return s.touched.size + (s.oneSong && s.lyricsTouched ? 1 : 0) + (s.cover.kind === "keep" ? 0 : 1);
}

/** Every touched field with its text (empty removes the tag), the lyrics, the cover. */
export function buildPatch(s: EditState): TagPatch {
  const patch: TagPatch = {};
  for (const { key } of TAG_FIELDS) if (s.touched.has(key)) patch[key] = s.values[key];
  if (s.oneSong && s.lyricsTouched) patch.lyrics = s.lyrics;
  if (s.cover.kind === "chosen") patch.artworkPath = s.cover.path;
  if (s.cover.kind === "removed") patch.clearArtwork = true;
  return patch;
}
