import { describe, expect, it } from "vitest";
import { splitHalves } from "../../src/kit/tape";

const songs = (...durations: number[]) => durations.map((duration, i) => ({ id: i + 1, duration }));
const ids = (side: Array<{ id: number }>) => side.map((s) => s.id);

describe("splitHalves", () => {
  it.each([
    ["no songs", [], [], []],
    ["one song", [200], [1], []],
    ["two songs, the first longer", [300, 10], [1], [2]],
    ["two songs, the second longer", [10, 300], [1], [2]],
    ["two equal songs", [100, 100], [1], [2]],
    ["10, 10 and 100 seconds", [10, 10, 100], [1, 2], [3]],
    ["a long first song", [500, 10, 10, 10], [1], [2, 3, 4]],
    ["even songs", [60, 60, 60, 60], [1, 2], [3, 4]],
    ["side A stops once it holds half the total", [100, 50, 60, 90], [1, 2], [3, 4]],
    ["zero durations", [0, 0, 0], [1], [2, 3]],
  ])("%s", (_name, durations, a, b) => {
    const [sideA, sideB] = splitHalves(songs(...durations));
    expect(ids(sideA)).toEqual(a);
    expect(ids(sideB)).toEqual(b);
  });

  it("keeps the order and every song once", () => {
    const list = songs(31, 245, 12, 600, 180, 3, 99, 240);
    const [a, b] = splitHalves(list);
    expect([...a, ...b]).toEqual(list);
    expect(b.length).toBeGreaterThan(0);
  });

  it("counts a song without a usable duration as 0 seconds", () => {
    const [a, b] = splitHalves([
      { id: 1, duration: NaN },
      { id: 2, duration: 100 },
      { id: 3, duration: 100 },
    ]);
    expect(ids(a)).toEqual([1, 2]);
    expect(ids(b)).toEqual([3]);
  });
});
