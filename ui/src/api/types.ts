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

// Command results. The library's own records (Song, Album, ...) live in
// records.ts; these are the rest of what the commands answer.
import type { Album, ArtistSummary, Playlist, Song } from "./records";

export interface AppInfo {
  name: string;
  version: string;
}

export interface LibraryStats {
  songs: number;
  albums: number;
  artists: number;
  playlists: number;
  missing: number;
  duration: number;
}

export interface SearchResults {
  albums: Album[];
  songs: Song[];
  artists: ArtistSummary[];
  playlists: Playlist[];
}

export interface PlaylistContents {
  playlist: Playlist;
  songs: Song[];
  entryIds: number[];
  sides: MixtapeSide[];
}

/** The start of a playlist's contents: the playlist and its first songs. */
export interface PlaylistStart {
  playlist: Playlist;
  songs: Song[];
}

export interface TimelinePoint {
  label: string;
  plays: number;
  seconds: number;
}

export interface TopSong {
  song: Song;
  plays: number;
}

export interface TopItem {
  id: number;
  name: string;
  plays: number;
  artworkPath: string | null;
}

export interface ListeningStats {
  period: string;
  plays: number;
  seconds: number;
  songs: number;
  activeDays: number;
  bucket: "day" | "month";
  timeline: TimelinePoint[];
  topSongs: TopSong[];
  topArtists: TopItem[];
  topComposers: TopItem[];
  topAlbums: TopItem[];
  /** Seven rows (0 = Sunday) of 24 hourly play counts, local time. */
  heatmap: number[][];
  forgotten: Song[];
}

export interface LoudnessStatus {
  measured: number;
  total: number;
  running: boolean;
}

export interface TagFields {
  title: string | null;
  artist: string | null;
  album: string | null;
  albumArtist: string | null;
  composer: string | null;
  genre: string | null;
  year: number | null;
  track: number | null;
  disc: number | null;
  lyrics: string | null;
  hasArtwork: boolean;
}

export interface WriteReport {
  written: number;
  failed: { path: string; error: string }[];
}

export interface LyricsResult {
  source: "lrc" | "tag";
  text: string;
}

export interface Receiver {
  name: string;
  model: string;
  baseUrl: string;
}

export interface SoundFieldOption {
  value: string;
  title: string;
  available: boolean;
}

export interface SoundFieldStatus {
  current: string | null;
  options: SoundFieldOption[];
}

export interface ReceiverStatus {
  receiver: Receiver | null;
  power: string | null;
  soundFields: SoundFieldStatus | null;
  error: string | null;
}

export interface CopyResult {
  files: number;
  numbered: boolean;
}

export interface AddFoldersResult {
  added: string[];
  alreadyIncluded: string[];
  ignored: number;
  settings: Settings;
}
