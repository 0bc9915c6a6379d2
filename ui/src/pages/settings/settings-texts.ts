// Texts and rules of the Settings page.
import { countNoun } from "../../shared";

/** The clean-up words field as saved: one word per line, trimmed, blank lines dropped. */
export function cleanupWords(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

export const purgeQuestion = (missing: number) =>
  `Remove ${countNoun(missing, "missing song")} from the library? They'll also leave any playlists. Files on disk aren't touched.`;

export const purgedMessage = (removed: number) => `Removed ${countNoun(removed, "song")} from the library`;

export const SHORTCUT_HELP: readonly [string, string][] = [
  ["Space", "Play / pause"],
  ["← / →", "Seek 5 seconds (Shift: 30 seconds)"],
  ["Ctrl+← / Ctrl+→", "Previous / next song"],
  ["Ctrl+↑ / Ctrl+↓", "Volume up / down"],
  ["Ctrl+F or /", "Search"],
  ["Ctrl+L", "Favourite the current song"],
  ["S", "Shuffle on / off"],
  ["R", "Repeat off / all / one"],
  ["M", "Mute"],
  ["E", "Equalizer on / off (Sound page: player bar → sliders icon)"],
  ["Ctrl+[", "Back"],
];
