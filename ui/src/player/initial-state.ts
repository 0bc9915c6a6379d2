// The player before anything is restored or played.
import type { PlayerState } from "./types";

export const INITIAL_PLAYER_STATE: PlayerState = {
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
  songs: {},
  radio: null,
  tape: null,
};
