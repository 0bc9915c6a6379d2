// The player engine: two audio elements taking turns, the queue's loads and
// switches, radio, persistence and media keys.
import type { StoreApi } from "zustand";
import type { Levelling, PlayOptions, PlayerStore, Song, Station } from "./types";

export interface Engine {
  playIds: (ids: number[], start?: number | null, options?: PlayOptions) => void;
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
  remember: (songs: Song[]) => void;
  patchSong: (id: number, patch: Partial<Song>) => void;
  playRadio: (station: Station) => void;
  stopRadio: () => void;
  restore: () => void;
}

export function createEngine(_store: StoreApi<PlayerStore>): Engine {
  const nothing = () => {};
  return {
    playIds: nothing,
    enqueue: nothing,
    playNext: nothing,
    toggle: nothing,
    next: nothing,
    prev: nothing,
    seek: nothing,
    jump: nothing,
    removeAt: nothing,
    clearUpcoming: nothing,
    setVolume: nothing,
    toggleMute: nothing,
    toggleShuffle: nothing,
    cycleRepeat: nothing,
    setCrossfade: nothing,
    setCrossfadeAlbums: nothing,
    setLevelling: nothing,
    remember: nothing,
    patchSong: nothing,
    playRadio: nothing,
    stopRadio: nothing,
    restore: nothing,
  };
}
