// How far a cassette of a song list has wound: the side of the current song
// and the share of that side already played.
import { splitHalves } from "../shared";
import type { Song } from "../api/records";

export interface CassetteProgress {
  sideA: Song[];
  sideB: Song[];
  side: "A" | "B";
  progress: number;
  spinning: boolean;
  playingIndex: number;
}

export function cassetteProgress(songs: Song[], currentId: number | null, position: number, isPlaying: boolean): CassetteProgress {
  const [sideA, sideB] = splitHalves(songs);
  const playingIndex = currentId === null ? -1 : songs.findIndex((s) => s.id === currentId);
  const side = playingIndex >= sideA.length ? "B" : "A";
  const sideSongs = side === "A" ? sideA : sideB;
  const total = sideSongs.reduce((sum, s) => sum + s.duration, 0);
  let progress = 0;
  if (playingIndex !== -1 && total > 0) {
    const within = side === "A" ? playingIndex : playingIndex - sideA.length;
    const before = sideSongs.slice(0, within).reduce((sum, s) => sum + s.duration, 0);
    progress = (before + position) / total;
  }
  return { sideA, sideB, side, progress, spinning: playingIndex !== -1 && isPlaying, playingIndex };
}
