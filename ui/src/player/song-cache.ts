// The player's songs by id, as the queue's rows and the deck read them.
import type { Song } from "../api/records";

/** A change this page made to a song, and the cache's clock when it was made. */
interface Patch {
  fields: Partial<Song>;
  at: number;
}

/** What every view of one cache shares. */
interface Held {
  byId: Map<number, Song>;
  /** For each song, the clock at the newest ask whose answer it holds. */
  askedAt: Map<number, number>;
  /** Changes that older copies of their songs do not hold yet. */
  patches: Map<number, Patch>;
  clock: number;
}

/**
 * A view of the songs the player has been told about. Adding songs gives a new
 * view (so the store sees a change) over the same maps underneath, so adding a
 * block of 200 rows costs those 200 and not a copy of the thousands already
 * held. Earlier views see the additions too, which is harmless: an entry is only
 * ever replaced by a copy that is not older than it.
 *
 * Copies come with the clock read before they were asked for (`mark`), or
 * without one when their age is unknown (a list a page fetched a while ago).
 * A copy asked for before the one held is dropped; a change made on this page
 * (`patched`) holds over every copy asked for before it, and over copies of
 * unknown age, until a copy asked for after it arrives.
 */
export class SongCache {
  private constructor(private readonly held: Held) {}

  static empty(): SongCache {
    return new SongCache({ byId: new Map(), askedAt: new Map(), patches: new Map(), clock: 0 });
  }

  get(id: number): Song | undefined {
    return this.held.byId.get(id);
  }

  get size(): number {
    return this.held.byId.size;
  }

  /** The clock to pass with the answer of an ask sent now; each ask gets a later one. */
  mark(): number {
    this.held.clock += 1;
    return this.held.clock;
  }

  /**
   * A view that also holds `songs` (this view when nothing changed). `askedAt`
   * is `mark()` read before they were asked for; without it they are of
   * unknown age.
   */
  with(songs: readonly Song[], askedAt?: number): SongCache {
    const { byId, askedAt: asks, patches } = this.held;
    let changed = false;
    for (const s of songs) {
      if (askedAt !== undefined) {
        const newest = asks.get(s.id);
        if (newest !== undefined && newest > askedAt) continue;
        asks.set(s.id, askedAt);
      }
      const patch = patches.get(s.id);
      if (patch && askedAt !== undefined && askedAt >= patch.at) patches.delete(s.id);
      byId.set(s.id, patch && patches.has(s.id) ? { ...s, ...patch.fields } : s);
      changed = true;
    }
    return changed ? new SongCache(this.held) : this;
  }

  /**
   * Records a change made on this page to song `id`; a view showing it when
   * the song is held, else this view (the change still holds over copies asked
   * for before it that arrive later).
   */
  patched(id: number, fields: Partial<Song>): SongCache {
    const held = this.held;
    held.clock += 1;
    const earlier = held.patches.get(id);
    held.patches.set(id, { fields: { ...earlier?.fields, ...fields }, at: held.clock });
    const song = held.byId.get(id);
    if (!song) return this;
    held.byId.set(id, { ...song, ...fields });
    return new SongCache(held);
  }
}
