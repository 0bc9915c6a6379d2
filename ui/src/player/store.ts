// The player store: the queue, what plays and the playback settings. Every
// other part of the page drives playback only through its actions.
import { create } from "zustand";
import { initialPlayerState } from "./initial-state";
import type { PlayerStore } from "./types";
import { createEngine } from "./engine";
import type { Engine } from "./engine";
import { startSound } from "../audio/sound-sync";

export type {
  PlayerState,
  PlayerStore,
  PlayerActions,
  PlayOptions,
  RadioState,
  Repeat,
  Levelling,
  PersistedPlayerState,
} from "./types";


export const usePlayerStore = create<PlayerStore>()(() => ({
  ...initialPlayerState(),
  playIds: (ids, start, options) => engine.playIds(ids, start, options),
  playSongs: (songs, start, options) =>
    engine.playIds(
      songs.map((s) => s.id),
      start,
      { ...options, known: [...(options?.known ?? []), ...songs] },
    ),
  enqueue: (songs) => engine.enqueue(songs),
  playNext: (songs) => engine.playNext(songs),
  toggle: () => engine.toggle(),
  next: () => engine.next(),
  prev: () => engine.prev(),
  seek: (seconds) => engine.seek(seconds),
  jump: (position) => engine.jump(position),
  removeAt: (position) => engine.removeAt(position),
  clearUpcoming: () => engine.clearUpcoming(),
  setVolume: (volume) => engine.setVolume(volume),
  toggleMute: () => engine.toggleMute(),
  toggleShuffle: () => engine.toggleShuffle(),
  cycleRepeat: () => engine.cycleRepeat(),
  setCrossfade: (seconds) => engine.setCrossfade(seconds),
  setCrossfadeAlbums: (on) => engine.setCrossfadeAlbums(on),
  setLevelling: (mode) => engine.setLevelling(mode),
  remember: (songs, askedAt) => engine.remember(songs, askedAt),
  patchSong: (id, patch) => engine.patchSong(id, patch),
  playRadio: (station) => engine.playRadio(station),
  stopRadio: () => engine.stopRadio(),
  restore: () => engine.restore(),
}));

// Made once the store exists; the store's actions are only called after that.
const engine: Engine = createEngine(usePlayerStore);
startSound(usePlayerStore);
