// The player's songs by id, as the queue's rows and the deck read them.
import type { Song } from "../api/records";

/**
 * A view of the songs the player has been told about. Adding songs gives a new
 * view (so the store sees a change) over the same map underneath, so adding a
 * block of 200 rows costs those 200 and not a copy of the thousands already
 * held. Earlier views see the additions too, which is harmless: an entry is only
 * ever added or replaced by a fresher copy of the same song.
 */
export class SongCache {
  private constructor(private readonly byId: Map<number, Song>) {}

  static empty(): SongCache {
    return new SongCache(new Map());
  }

  get(id: number): Song | undefined {
    return this.byId.get(id);
  }

  get size(): number {
    return this.byId.size;
  }

  /** A view that also holds `songs` (an empty list gives this view back). */
  with(songs: readonly Song[]): SongCache {
    if (songs.length === 0) return this;
    for (const s of songs) this.byId.set(s.id, s);
    return new SongCache(this.byId);
  }
}
