import { describe, expect, it } from "vitest";
import { leadingItems } from "../../src/api/json-prefix";

const whole = JSON.stringify({
  playlist: { id: 3, name: 'Odd "songs":[ {name}', rules: '{"songs":[1,2]}' },
  songs: [{ id: 1, title: "a\\" }, { id: 2, title: "b]}", tags: { x: [1] } }, { id: 3, title: "c" }],
  entryIds: [7, 8, 9],
});

describe("the leading items of an answer still arriving", () => {
  it.each([
    ["the first two songs of the whole text", whole, 2, { ids: [1, 2], keys: ["playlist", "songs"] }],
    ["an array shorter than asked", whole, 5, { ids: [1, 2, 3], keys: ["playlist", "songs"] }],
    ["a cut just after the second song", whole.slice(0, whole.indexOf('{"id":3,"title"')), 2, { ids: [1, 2], keys: ["playlist", "songs"] }],
  ])("%s", (_what, text, count, expected) => {
    const cut = leadingItems(text, "songs", count);
    expect(cut).not.toBeNull();
    const value = JSON.parse(cut!);
    expect(Object.keys(value)).toEqual(expected.keys);
    expect(value.songs.map((s: { id: number }) => s.id)).toEqual(expected.ids);
    expect(value.playlist.name).toBe('Odd "songs":[ {name}');
  });

  it.each([
    ["inside a string with escaped quotes", whole.slice(0, whole.indexOf('songs\\":[') + 3)],
    ["inside the second song", whole.slice(0, whole.indexOf('"b]}"') + 3)],
    ["before the array", whole.slice(0, whole.indexOf('"songs":[') + 4)],
    ["after an escaped backslash's quote", whole.slice(0, whole.indexOf("a\\\\") + 2)],
  ])("waits when the text stops %s", (_what, text) => {
    expect(leadingItems(text, "songs", 2)).toBeNull();
  });
});
