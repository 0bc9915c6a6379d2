import { describe, expect, it } from "vitest";
import {
  advanceTarget,
  appendIds,
  clearUpcoming,
  cutAround,
  insertAfterCurrent,
  nextAutoPosition,
  nextRepeat,
  orderForSaving,
  playThreshold,
  prevTarget,
  removeAt,
  roundCrossfade,
  shuffleAround,
  shuffleOff,
  shuffleOn,
} from "../../src/player/queue";
import type { Repeat } from "../../src/player/types";

const reversed = <T>(l: T[]) => l.slice().reverse();

describe("where playback goes", () => {
  it.each<[string, number, number, Repeat, number | null]>([
    ["middle, repeat off", 1, 3, "off", 2],
    ["last, repeat off", 2, 3, "off", null],
    ["last, repeat all", 2, 3, "all", 0],
    ["only song, repeat all: reloaded by advance, not primed", 0, 1, "all", null],
    ["repeat one never primes", 0, 3, "one", null],
    ["empty queue", 0, 0, "all", null],
  ])("next position for automatic play: %s", (_name, index, length, repeat, expected) => {
    expect(nextAutoPosition(index, length, repeat)).toBe(expected);
  });

  it.each<[string, number, number, Repeat, boolean, ReturnType<typeof advanceTarget>]>([
    ["end with repeat one restarts", 1, 3, "one", false, { kind: "restart" }],
    ["Next with repeat one moves on", 1, 3, "one", true, { kind: "load", position: 2 }],
    ["end in the middle", 0, 3, "off", false, { kind: "load", position: 1 }],
    ["last song, repeat off stops", 2, 3, "off", false, { kind: "stop" }],
    ["last song, repeat all wraps", 2, 3, "all", false, { kind: "load", position: 0 }],
    ["one song, repeat all reloads it", 0, 1, "all", false, { kind: "load", position: 0 }],
    ["Next on the last song, repeat one, stops", 2, 3, "one", true, { kind: "stop" }],
  ])("advance: %s", (_name, index, length, repeat, manual, expected) => {
    expect(advanceTarget(index, length, repeat, manual)).toEqual(expected);
  });

  it.each<[string, number, number, number, Repeat, ReturnType<typeof prevTarget>]>([
    ["2.5 s into the first song rewinds", 2.5, 0, 3, "off", { kind: "rewind" }],
    ["3.5 s into the first song rewinds", 3.5, 0, 3, "off", { kind: "rewind" }],
    ["2.5 s into the second song loads the first", 2.5, 1, 3, "off", { kind: "load", position: 0 }],
    ["3.5 s into the second song rewinds", 3.5, 1, 3, "off", { kind: "rewind" }],
    ["first song with repeat all wraps to the last", 1, 0, 3, "all", { kind: "load", position: 2 }],
    ["exactly 3 s still goes back", 3, 2, 3, "off", { kind: "load", position: 1 }],
  ])("previous: %s", (_name, time, index, length, repeat, expected) => {
    expect(prevTarget(time, index, length, repeat)).toEqual(expected);
  });

  it("repeat cycles off, all, one", () => {
    expect([nextRepeat("off"), nextRepeat("all"), nextRepeat("one")]).toEqual(["all", "one", "off"]);
  });
});

describe("shuffling", () => {
  it("puts the chosen entry first and keeps every other entry, duplicates included", () => {
    const list = [5, 7, 5, 9, 7];
    const out = shuffleAround(list, 3);
    expect(out[0]).toBe(9);
    expect(out.slice().sort()).toEqual(list.slice().sort());
  });

  it("shuffle on keeps the order, off returns to it on the same song", () => {
    const start = { queue: [1, 2, 3, 2, 4], original: null, index: 3 };
    const on = shuffleOn(start, true, reversed);
    expect(on).toEqual({ queue: [2, 4, 3, 2, 1], original: [1, 2, 3, 2, 4], index: 0 });
    const withMore = appendIds(on, [8]);
    expect(withMore.original).toEqual([1, 2, 3, 2, 4, 8]);
    const off = shuffleOff(withMore, 2);
    expect(off).toEqual({ queue: [1, 2, 3, 2, 4, 8], original: null, index: 1 });
  });

  it("shuffle off without a kept order leaves the queue", () => {
    expect(shuffleOff({ queue: [4, 5], original: null, index: 1 }, 5)).toEqual({ queue: [4, 5], original: null, index: 1 });
    expect(shuffleOff({ queue: [4, 5], original: [5, 4], index: 1 }, null).index).toBe(0);
  });
});

describe("queue edits", () => {
  const order = { queue: [10, 11, 12, 11, 13], original: [13, 12, 11, 11, 10], index: 2 };

  it.each<[string, number, { queue: number[]; original: number[] | null; index: number }]>([
    ["the current entry is kept", 2, order],
    ["outside the queue", 9, order],
    ["before the current one lowers the index", 1, { queue: [10, 12, 11, 13], original: [13, 12, 11, 10], index: 1 }],
    ["after the current one", 4, { queue: [10, 11, 12, 11], original: [12, 11, 11, 10], index: 2 }],
  ])("removeAt: %s", (_name, position, expected) => {
    expect(removeAt(order, position)).toEqual(expected);
  });

  it("inserts after the current entry and appends to the kept order", () => {
    expect(insertAfterCurrent(order, [20, 21])).toEqual({
      queue: [10, 11, 12, 20, 21, 11, 13],
      original: [13, 12, 11, 11, 10, 20, 21],
      index: 2,
    });
  });

  it("clears the upcoming entries", () => {
    expect(clearUpcoming(order, true)).toEqual({ queue: [10, 11, 12], original: null, index: 2 });
    expect(clearUpcoming(order, false).queue).toEqual([]);
  });
});

describe("saving", () => {
  const ids = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

  it.each<[string, number, number, number, number]>([
    ["short queue unchanged", 50, 7, 50, 7],
    ["current song inside the first 10000", 12000, 9000, 10000, 9000],
    ["current song beyond 10000 stays the same song", 25000, 15000, 10000, 0],
    ["current song near the end", 12000, 11999, 10000, 9999],
    ["current song just past the first 10000", 10500, 10000, 10000, 9500],
  ])("cuts to 10000 ids around the current song: %s", (_name, length, index, savedLength, savedIndex) => {
    const queue = ids(length);
    const saved = orderForSaving({ queue, original: null, index });
    expect(saved.queue.length).toBe(savedLength);
    expect(saved.index).toBe(savedIndex);
    expect(saved.queue[saved.index]).toBe(queue[index]);
  });

  it("keeps the current song inside the cut unshuffled order", () => {
    const original = ids(20000);
    const queue = [15000, ...original.filter((x) => x !== 15000)];
    const saved = orderForSaving({ queue, original, index: 0 });
    expect(saved.original).toHaveLength(10000);
    expect(saved.original).toContain(15000);
    expect(cutAround([1, 2, 3], 1, 2)).toEqual({ list: [1, 2], at: 1 });
    expect(cutAround([1, 2, 3], 2, 2)).toEqual({ list: [2, 3], at: 1 });
  });
});

describe("settings and counting", () => {
  it.each([
    [3.3, 3.5],
    [13, 12],
    [-1, 0],
    [0.2, 0],
    [7.75, 8],
    [NaN, 0],
  ])("crossfade %s is stored as %s", (given, stored) => {
    expect(roundCrossfade(given)).toBe(stored);
  });

  it.each([
    [300, 300, 30],
    [40, 40, 20],
    [0, 50, 25],
  ])("play threshold for store duration %s, song duration %s", (store, song, threshold) => {
    expect(playThreshold(store, song)).toBe(threshold);
  });
});
