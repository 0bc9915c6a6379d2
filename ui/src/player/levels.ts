// Loudness levelling and crossfade lengths.
import type { Levelling, Song } from "./types";

/** The levelling gain of a song: towards -16 LUFS, ±12 dB, a boost kept under peak 0.98. */
export function levelGain(song: Pick<Song, "loudness" | "peak" | "albumLoudness">, mode: Levelling): number {
  if (mode === "off") return 1;
  const l = mode === "album" ? (song.albumLoudness ?? song.loudness) : song.loudness;
  if (l === null || l === undefined || !Number.isFinite(l)) return 1;
  const db = Math.min(12, Math.max(-12, -16 - l));
  let gain = Math.pow(10, db / 20);
  if (song.peak !== null && song.peak !== undefined && song.peak > 0) {
    gain = Math.min(gain, Math.max(1, 0.98 / song.peak));
  }
  return gain;
}

export interface FadeSettings {
  crossfade: number;
  crossfadeAlbums: boolean;
  graphInserted: boolean;
}

/** Seconds of crossfade between two songs; 0 for a gapless change. */
export function fadeLength(
  settings: FadeSettings,
  current: Pick<Song, "albumId">,
  next: Pick<Song, "albumId" | "duration">,
  currentDuration: number,
): number {
  const { crossfade } = settings;
  if (crossfade === 0 || !settings.graphInserted) return 0;
  if (!settings.crossfadeAlbums && current.albumId !== null && current.albumId === next.albumId) return 0;
  const nextDuration = next.duration > 0 ? next.duration : crossfade * 3;
  return Math.min(crossfade, currentDuration / 3, nextDuration / 3);
}
