import { useCurrentSongId, useIsPlaying, usePlayerPosition } from "../player/player";
import type { Song } from "../api/records";
import { cassetteProgress } from "./cassette-progress";
import type { CassetteProgress } from "./cassette-progress";

/** The cassette of a song list, turning and advancing with the player. */
export function useCassetteProgress(songs: Song[] | undefined): CassetteProgress {
  const currentId = useCurrentSongId();
  const playing = useIsPlaying();
  const position = usePlayerPosition();
  return cassetteProgress(songs ?? [], currentId, position, playing);
}
