// Records the command client passes through. Results are typed by the views
// that read them; the client itself never reshapes a result.

export type SongId = number;
export type PlaylistKind = "normal" | "smart" | "mixtape";
export type MixtapeSide = "A" | "B";
export type StatsPeriod = "month" | "year" | "all";
export type DeveloperLink = "website" | "email";

export interface Settings {
  musicFolder: string | null;
  folders: string[];
  watchEnabled: boolean;
  scanning: boolean;
  composerFallback: boolean;
  cleanupPatterns: string[];
}

export interface Station {
  id: number;
  uuid: string | null;
  name: string;
  url: string;
  homepage: string | null;
  favicon: string | null;
  country: string | null;
  codec: string | null;
  bitrate: number | null;
  tags: string | null;
}

export interface TagPatch {
  title?: string;
  artist?: string;
  album?: string;
  albumArtist?: string;
  genre?: string;
  composer?: string;
  year?: string;
  track?: string;
  disc?: string;
  lyrics?: string;
  artworkPath?: string;
  clearArtwork?: boolean;
}

export interface TagChange {
  songId: SongId;
  path: string;
  field: "title" | "artist" | "album" | "albumArtist" | "composer" | "genre";
  old: string;
  new: string;
}
