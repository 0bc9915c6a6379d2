import { describe, expect, it } from "vitest";
import { SongCache } from "../../src/player/song-cache";
import type { Song } from "../../src/api/records";

const song = (id: number, title = `Song ${id}`) => ({ id, title }) as Song;

describe("the player's song cache", () => {
  it("gives a new view for new songs, holding them and the earlier ones", () => {
    const empty = SongCache.empty();
    const one = empty.with([song(1), song(2)]);
    const two = one.with([song(3)]);
    expect(one).not.toBe(empty);
    expect(two).not.toBe(one);
    expect([two.get(1)?.title, two.get(3)?.title, two.get(4)]).toEqual(["Song 1", "Song 3", undefined]);
    expect(two.size).toBe(3);
  });

  it("replaces a song by its fresher copy and keeps the view for nothing new", () => {
    const cache = SongCache.empty().with([song(7, "Old")]);
    expect(cache.with([])).toBe(cache);
    expect(cache.with([song(7, "New")]).get(7)?.title).toBe("New");
  });

  it("keeps each store's songs apart", () => {
    SongCache.empty().with([song(1)]);
    expect(SongCache.empty().get(1)).toBeUndefined();
  });
});
