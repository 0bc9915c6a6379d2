// The `player-state` event between the windows, and `player-command`.
import type { PlayerState } from "./types";

export interface PlayerStatePayload {
  songId: number | null;
  title: string | null;
  artist: string | null;
  album: string | null;
  albumId: number | null;
  artworkPath: string | null;
  isPlaying: boolean;
  position: number;
  duration: number;
  hasQueue: boolean;
  radio: boolean;
}

export type PlayerCommand = { action: "toggle" | "next" | "prev" } | { action: "seek"; value: number };

export function playerStatePayload(s: PlayerState): PlayerStatePayload {
  if (s.radio) {
    const name = s.radio.station.name;
    return {
      songId: null,
      title: s.radio.title ?? name,
      artist: name,
      album: name,
      albumId: null,
      artworkPath: null,
      isPlaying: s.isPlaying,
      position: s.position,
      duration: 0,
      hasQueue: true,
      radio: true,
    };
  }
  const c = s.current;
  return {
    songId: c?.id ?? null,
    title: c?.title ?? null,
    artist: c?.artist ?? null,
    album: c?.album ?? null,
    albumId: c?.albumId ?? null,
    artworkPath: c?.artworkPath ?? null,
    isPlaying: s.isPlaying,
    position: s.position,
    duration: s.duration,
    hasQueue: s.queue.length > 0,
    radio: false,
  };
}

/** What must reach the other windows at once when it changes. */
export function payloadKey(p: PlayerStatePayload): string {
  return [p.songId, p.title, p.isPlaying, p.hasQueue].join("|");
}
