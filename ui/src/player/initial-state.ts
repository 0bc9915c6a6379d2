// The player before anything is restored or played.
import { SongCache } from "./song-cache";
import type { PlayerState } from "./types";

/** A fresh starting state (each store gets a song cache of its own). */
export const initialPlayerState = (): PlayerState => ({
  queue: [],
  original: null,
  index: 0,
  current: null,
  isPlaying: false,
  position: 0,
  duration: 0,
  volume: 0.8,
  muted: false,
  shuffle: false,
  repeat: "off",
  crossfade: 0,
  crossfadeAlbums: false,
  levelling: "off",
  songs: SongCache.empty(),
  radio: null,
  tape: null,
});
