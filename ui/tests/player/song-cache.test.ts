import { describe, expect, it } from "vitest";
import { SongCache } from "../../src/player/song-cache";
import type { Song } from "../../src/api/records";

const song = (id: number, title = `Song ${id}`) => ({ id, title }) as Song;
const copy = (id: number, rating: number, playCount = 0) => ({ id, title: `Song ${id}`, rating, favorite: false, playCount }) as Song;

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

  // Song 1 is held with 0 stars and 4 plays; then these steps, in order of
  // arrival. A copy comes with the time it was asked for: "first" (before the
  // steps), "start" (after the first copy, before the steps), "now" (just before
  // it arrives) or unknown.
  type Step = { rate: number } | { stars: number; plays: number; asked: "first" | "start" | "now" | "unknown" };
  const cases: [string, Step[], [number, number]][] = [
    ["a copy asked for before a rating, arriving after it, keeps the rating", [{ rate: 5 }, { stars: 0, plays: 4, asked: "start" }], [5, 4]],
    ["a list of unknown age keeps the rating", [{ rate: 5 }, { stars: 0, plays: 4, asked: "unknown" }], [5, 4]],
    ["a copy asked for after the rating replaces it, play count and all", [{ rate: 5 }, { stars: 5, plays: 6, asked: "now" }], [5, 6]],
    [
      "once a copy asked for after the rating has arrived, copies say what the library says",
      [{ rate: 5 }, { stars: 3, plays: 4, asked: "now" }, { stars: 0, plays: 4, asked: "unknown" }],
      [0, 4],
    ],
    ["a copy asked for before the one held does not replace it", [{ stars: 0, plays: 6, asked: "now" }, { stars: 0, plays: 4, asked: "start" }], [0, 6]],
    ["an answer to the first ask arriving last is dropped", [{ stars: 2, plays: 5, asked: "start" }, { stars: 0, plays: 4, asked: "first" }], [2, 5]],
    ["a list of unknown age replaces what no rating holds over", [{ stars: 1, plays: 7, asked: "unknown" }], [1, 7]],
  ];
  it.each(cases)("%s", (_name, steps, [stars, plays]) => {
    let cache = SongCache.empty();
    const first = cache.mark();
    const start = cache.mark();
    cache = cache.with([copy(1, 0, 4)], first);
    for (const step of steps) {
      if ("rate" in step) {
        cache = cache.patched(1, { rating: step.rate });
        continue;
      }
      const asked = { first, start, now: cache.mark(), unknown: undefined }[step.asked];
      cache = cache.with([copy(1, step.stars, step.plays)], asked);
    }
    expect([cache.get(1)?.rating, cache.get(1)?.playCount]).toEqual([stars, plays]);
  });

  it("a change to a song not held yet holds over the answer that was already asked for", () => {
    let cache = SongCache.empty();
    const asked = cache.mark();
    const same = cache.patched(3, { favorite: true, rating: 4 });
    expect(same).toBe(cache);
    cache = cache.with([copy(3, 0)], asked);
    expect([cache.get(3)?.favorite, cache.get(3)?.rating]).toEqual([true, 4]);
  });

  it("a change gives a new view with the patched copy; changes to one song add up", () => {
    const cache = SongCache.empty().with([copy(1, 0)]);
    const rated = cache.patched(1, { rating: 2 });
    expect(rated).not.toBe(cache);
    const both = rated.patched(1, { favorite: true });
    expect([both.get(1)?.rating, both.get(1)?.favorite]).toEqual([2, true]);
    expect([both.with([copy(1, 0)]).get(1)?.rating, both.get(1)?.favorite]).toEqual([2, true]);
  });
});
