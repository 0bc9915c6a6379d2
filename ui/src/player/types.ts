// The player's records: the store's state, radio state and the saved form.
import type { Station } from "../api";
import type { Song } from "../api/records";
import type { SongCache } from "./song-cache";

export type { Song, Station };

export type Repeat = "off" | "all" | "one";
export type Levelling = "off" | "track" | "album";
export type RadioStatus = "connecting" | "playing" | "error";

export interface RadioState {
  station: Station;
  title: string | null;
  status: RadioStatus;
}

export interface PlayOptions {
  /** Songs the caller already holds; cached so they need no fetch. */
  known?: Song[];
  /** The mixtape context; the player only stores it. */
  tape?: unknown;
  /** Overrides the store's shuffle setting for this start. */
  shuffle?: boolean;
}

export interface PlayerState {
  queue: number[];
  original: number[] | null;
  index: number;
  current: Song | null;
  isPlaying: boolean;
  position: number;
  duration: number;
  volume: number;
  muted: boolean;
  shuffle: boolean;
  repeat: Repeat;
  crossfade: number;
  crossfadeAlbums: boolean;
  levelling: Levelling;
  songs: SongCache;
  radio: RadioState | null;
  tape: unknown | null;
}

export interface PlayerActions {
  playIds: (ids: number[], start?: number | null, options?: PlayOptions) => void;
  playSongs: (songs: Song[], start?: number | null, options?: PlayOptions) => void;
  enqueue: (songs: Song[]) => void;
  playNext: (songs: Song[]) => void;
  toggle: () => void;
  next: () => void;
  prev: () => void;
  seek: (seconds: number) => void;
  jump: (position: number) => void;
  removeAt: (position: number) => void;
  clearUpcoming: () => void;
  setVolume: (volume: number) => void;
  toggleMute: () => void;
  toggleShuffle: () => void;
  cycleRepeat: () => void;
  setCrossfade: (seconds: number) => void;
  setCrossfadeAlbums: (on: boolean) => void;
  setLevelling: (mode: Levelling) => void;
  /** Adds songs to the cache; `askedAt` is the cache's `mark()` read before they were asked for. */
  remember: (songs: Song[], askedAt?: number) => void;
  patchSong: (id: number, patch: Partial<Song>) => void;
  playRadio: (station: Station) => void;
  stopRadio: () => void;
  restore: () => void;
}

export type PlayerStore = PlayerState & PlayerActions;

/** The saved player under `orvanta.player`, keys in this order. */
export interface PersistedPlayerState {
  volume: number;
  muted: boolean;
  shuffle: boolean;
  repeat: Repeat;
  crossfade: number;
  crossfadeAlbums: boolean;
  levelling: Levelling;
  queue: number[];
  original: number[] | null;
  index: number;
  position: number;
}
