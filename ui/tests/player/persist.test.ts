import { describe, expect, it } from "vitest";
import { persistedState, queueFrom, settingsFrom } from "../../src/player/persist";
import { INITIAL_STATE_FOR_TESTS } from "./initial-state";

describe("saved player", () => {
  it("writes its keys in order with the position in whole seconds", () => {
    const saved = persistedState({ ...INITIAL_STATE_FOR_TESTS, queue: [3, 4], index: 1, volume: 0.5 }, 12.9);
    expect(Object.keys(saved)).toEqual([
      "volume", "muted", "shuffle", "repeat", "crossfade", "crossfadeAlbums", "levelling", "queue", "original", "index", "position",
    ]);
    expect(saved.position).toBe(12);
    expect(persistedState(INITIAL_STATE_FOR_TESTS, NaN).position).toBe(0);
  });

  it.each<[string, Record<string, unknown>, Partial<ReturnType<typeof settingsFrom>>]>([
    ["empty", {}, { volume: 0.8, muted: false, shuffle: false, repeat: "off", crossfade: 0, levelling: "off" }],
    ["stored values", { volume: 0.3, muted: true, shuffle: true, repeat: "one", crossfade: 4, crossfadeAlbums: true, levelling: "album" },
      { volume: 0.3, muted: true, shuffle: true, repeat: "one", crossfade: 4, crossfadeAlbums: true, levelling: "album" }],
    ["wrong kinds fall back", { volume: "1", muted: 1, repeat: "sometimes", crossfade: "3", levelling: "loud" },
      { volume: 0.8, muted: false, repeat: "off", crossfade: 0, levelling: "off" }],
    ["out of range is clamped", { volume: 3, crossfade: 40 }, { volume: 1, crossfade: 12 }],
  ])("reads settings: %s", (_name, stored, expected) => {
    expect(settingsFrom(stored)).toMatchObject(expected);
  });

  it.each<[string, Record<string, unknown>, ReturnType<typeof queueFrom>]>([
    ["no queue", {}, null],
    ["empty queue", { queue: [] }, null],
    ["not ids", { queue: ["a"] }, null],
    ["index past the end", { queue: [1, 2], index: 9, position: 5 }, { queue: [1, 2], original: null, index: 1, position: 5 }],
    ["defaults", { queue: [1], original: "x" }, { queue: [1], original: null, index: 0, position: 0 }],
  ])("reads the queue: %s", (_name, stored, expected) => {
    expect(queueFrom(stored)).toEqual(expected);
  });
});
