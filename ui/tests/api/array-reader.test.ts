import { describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/page-turns", () => ({ afterNextFrame: vi.fn(async () => {}) }));

import { afterNextFrame } from "../../src/bridge/page-turns";
import { readArrayInRuns } from "../../src/api/array-reader";

// 2,000 songs of about 130 characters: some 260,000 characters, several runs.
const songs = Array.from({ length: 2000 }, (_, i) => ({ id: i, title: `Song ${i} "quoted", [bracketed] {braced}`, artist: "Someone" }));
const answer = { playlist: { id: 5, name: "Long" }, songs, entryIds: songs.map((s) => s.id + 10), sides: [] };
const text = JSON.stringify(answer);

/** Reads `text` in pieces of `pieceSize`, on a clock that moves `msPerLook` each time it is read. */
async function read(pieceSize: number, msPerLook: number, first?: { count: number; onFirst: (s: unknown) => void }) {
  vi.mocked(afterNextFrame).mockClear();
  let clock = 0;
  const reader = readArrayInRuns<typeof answer>("songs", first, () => (clock += msPerLook));
  for (let at = 0; at < text.length; at += pieceSize) await reader.take(text.slice(at, at + pieceSize));
  return reader.finish();
}
const frames = () => vi.mocked(afterNextFrame).mock.calls.length;

describe("reading a long answer in runs", () => {
  it.each([
    ["in one piece", text.length],
    ["in pieces of 16 KiB", 16 * 1024],
    ["in pieces of 1,000 characters", 1000],
  ])("%s it answers what JSON.parse gives", async (_how, size) => {
    expect(await read(size, 0)).toEqual(answer);
  });

  it("lets a frame be drawn between runs once a few milliseconds of work are done, and not while they are not", async () => {
    // Arriving all at once, each run taking 10 ms: a frame after each.
    await read(text.length, 10);
    expect(frames()).toBeGreaterThanOrEqual(Math.ceil(text.length / (64 * 1024)) - 1);
    await read(text.length, 0);
    expect(frames()).toBe(0);
  });

  it("hands on the keys before the array and its first items, draws them, then reads the rest", async () => {
    // Handed on before the frame that draws them.
    const onFirst = vi.fn((_start: unknown) => expect(afterNextFrame).not.toHaveBeenCalled());
    const whole = await read(4096, 0, { count: 60, onFirst });
    expect(onFirst).toHaveBeenCalledTimes(1);
    expect(onFirst.mock.calls[0][0]).toEqual({ playlist: answer.playlist, songs: songs.slice(0, 60) });
    expect(afterNextFrame).toHaveBeenCalledTimes(1);
    expect(whole).toEqual(answer);
  });

  it("a list shorter than the first items is handed on whole", async () => {
    const onFirst = vi.fn();
    const reader = readArrayInRuns("songs", { count: 60, onFirst }, () => 0);
    await reader.take('{"playlist":{"id":1},"songs":[{"id":1},{"id":2}],"entryIds":[3,4]}');
    expect(onFirst).toHaveBeenCalledWith({ playlist: { id: 1 }, songs: [{ id: 1 }, { id: 2 }] });
    expect(reader.finish()).toEqual({ playlist: { id: 1 }, songs: [{ id: 1 }, { id: 2 }], entryIds: [3, 4] });
  });
});
