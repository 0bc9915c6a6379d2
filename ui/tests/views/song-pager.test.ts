import { describe, expect, it } from "vitest";
import { pagesOf, SongPager } from "../../src/pages/song-pager";
import type { Song } from "../../src/api/records";

function deferredFetcher() {
  const calls: { offset: number; resolve: (rows: Song[]) => void; reject: (e: unknown) => void; tag: string }[] = [];
  const make = (tag: string) => (offset: number, _limit: number) =>
    new Promise<Song[]>((resolve, reject) => calls.push({ offset, resolve, reject, tag }));
  return { calls, make };
}
const rows = (from: number, n: number, tag = "") => Array.from({ length: n }, (_, i) => ({ id: from + i, title: `${tag}${from + i}` }) as Song);
const flush = () => new Promise((r) => setTimeout(r, 0));

describe("pagesOf", () => {
  it.each([
    [0, 0, [0]],
    [0, 60, [0]],
    [190, 230, [0, 1]],
    [380, 401, [1, 2]],
    [400, 401, [2]],
  ])("rows %d to %d", (start, end, pages) => {
    expect(pagesOf(start, end)).toEqual(pages);
  });
});

describe("SongPager", () => {
  it("with 401 songs fetches pages 0, 1 and 2 as they come into view, each once", async () => {
    const f = deferredFetcher();
    const pager = new SongPager(f.make(""), () => {});
    pager.want(0, 60);
    pager.want(0, 61);
    pager.want(180, 240);
    pager.want(370, 401);
    pager.want(370, 401);
    expect(f.calls.map((c) => c.offset)).toEqual([0, 200, 400]);
    f.calls[0].resolve(rows(0, 200));
    f.calls[2].resolve(rows(400, 1));
    await flush();
    pager.want(0, 401);
    expect(f.calls).toHaveLength(3);
    expect(pager.row(5)?.id).toBe(5);
    expect(pager.row(400)?.id).toBe(400);
    expect(pager.row(250)).toBeUndefined();
  });

  it("a sort change drops the rows at once and ignores answers of the old sort", async () => {
    const f = deferredFetcher();
    const pager = new SongPager(f.make("title"), () => {});
    pager.want(0, 60);
    f.calls[0].resolve(rows(0, 200, "t"));
    await flush();
    pager.want(200, 260); // page 1 under the old sort, still in flight
    pager.reset(f.make("artist"), true);
    expect(pager.row(0)).toBeUndefined();
    pager.want(200, 260);
    expect(f.calls.map((c) => [c.tag, c.offset])).toEqual([["title", 0], ["title", 200], ["artist", 200]]);
    f.calls[1].resolve(rows(200, 200, "old"));
    await flush();
    expect(pager.row(200)).toBeUndefined();
    f.calls[2].resolve(rows(200, 200, "new"));
    await flush();
    expect(pager.row(200)?.title).toBe("new200");
  });

  it("a library change keeps the old rows until their page is fetched again", async () => {
    const f = deferredFetcher();
    let changes = 0;
    const pager = new SongPager(f.make("v1"), () => changes++);
    pager.want(0, 60);
    f.calls[0].resolve(rows(0, 200, "v1-"));
    await flush();
    pager.reset(f.make("v2"), false);
    expect(pager.row(3)?.title).toBe("v1-3");
    pager.want(0, 60);
    expect(f.calls).toHaveLength(2);
    f.calls[1].resolve(rows(0, 200, "v2-"));
    await flush();
    expect(pager.row(3)?.title).toBe("v2-3");
    expect(changes).toBe(2);
  });

  it("a failed page stays empty and is asked again at the next report", async () => {
    const f = deferredFetcher();
    const pager = new SongPager(f.make(""), () => {});
    pager.want(0, 10);
    f.calls[0].reject("Database is locked");
    await flush();
    expect(pager.row(0)).toBeUndefined();
    pager.want(0, 10);
    expect(f.calls).toHaveLength(2);
  });
});
