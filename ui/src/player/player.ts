// The page's way into the player store for views, menus and shortcuts.
import { usePlayerStore } from "./store";
import type { PlayerStore } from "./store";

export { usePlayerStore };

/** The player's actions, read when called. */
export const player: Pick<
  PlayerStore,
  | "playSongs"
  | "playIds"
  | "playNext"
  | "enqueue"
  | "toggle"
  | "next"
  | "prev"
  | "seek"
  | "setVolume"
  | "toggleMute"
  | "toggleShuffle"
  | "cycleRepeat"
  | "patchSong"
  | "restore"
> = {
  playSongs: (...a) => usePlayerStore.getState().playSongs(...a),
  playIds: (...a) => usePlayerStore.getState().playIds(...a),
  playNext: (...a) => usePlayerStore.getState().playNext(...a),
  enqueue: (...a) => usePlayerStore.getState().enqueue(...a),
  toggle: () => usePlayerStore.getState().toggle(),
  next: () => usePlayerStore.getState().next(),
  prev: () => usePlayerStore.getState().prev(),
  seek: (...a) => usePlayerStore.getState().seek(...a),
  setVolume: (...a) => usePlayerStore.getState().setVolume(...a),
  toggleMute: () => usePlayerStore.getState().toggleMute(),
  toggleShuffle: () => usePlayerStore.getState().toggleShuffle(),
  cycleRepeat: () => usePlayerStore.getState().cycleRepeat(),
  patchSong: (...a) => usePlayerStore.getState().patchSong(...a),
  restore: () => usePlayerStore.getState().restore(),
};

/** The current song's id, or null; re-renders only when it changes. */
export function useCurrentSongId(): number | null {
  return usePlayerStore((s) => s.current?.id ?? null);
}

export function useCurrentAlbumId(): number | null {
  return usePlayerStore((s) => s.current?.albumId ?? null);
}

export function useIsPlaying(): boolean {
  return usePlayerStore((s) => s.isPlaying);
}

export function usePlayerPosition(): number {
  return usePlayerStore((s) => s.position);
}
