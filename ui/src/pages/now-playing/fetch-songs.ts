// Filling the player's song cache for queue rows as they come into view.
import { api } from "../../shared";
import { usePlayerStore } from "../../player/player";
import type { Song } from "../../api/records";

// Ids asked for and not answered yet, so overlapping views ask once.
const asked = new Set<number>();

/**
 * Asks for the songs of `ids` that the player does not hold yet (each id once)
 * and puts them into its cache. Failures are ignored: the rows stay
 * placeholders until a later call succeeds.
 */
export function fetchMissingSongs(ids: readonly number[]): void {
  const cached = usePlayerStore.getState().songs;
  const wanted: number[] = [];
  for (const id of ids) {
    if (cached.get(id) || asked.has(id)) continue;
    asked.add(id);
    wanted.push(id);
  }
  if (wanted.length === 0) return;
  const done = () => {
    for (const id of wanted) asked.delete(id);
  };
  const askedAt = cached.mark();
  api.getSongs(wanted).then(
    (songs: Song[]) => {
      done();
      if (Array.isArray(songs) && songs.length > 0) usePlayerStore.getState().remember(songs, askedAt);
    },
    done,
  );
}
