import type { PlayerState } from "../../src/player/types";

export const INITIAL_STATE_FOR_TESTS: PlayerState = {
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
