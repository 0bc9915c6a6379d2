import { describe, expect, it } from "vitest";
import { ArrayItems } from "../../src/api/json-items";

const whole = JSON.stringify({
  playlist: { id: 3, name: 'Odd "songs":[ {name}', rules: '{"songs":[1,2]}' },
  songs: [{ id: 1, title: "a\\" }, { id: 2, title: "b]}", tags: { x: [1, [2]] } }, { id: 3, title: "c,\"d\"" }],
  entryIds: [7, 8, 9],
});

/** Feeds `text` in pieces of `size` characters, asking for runs of `limit`; returns the runs and the splitter. */
function split(text: string, size: number, limit: number, key = "songs") {
  const items = new ArrayItems(key);
  const runs: string[] = [];
  for (let at = 0; at < text.length; at += size) {
    items.push(text.slice(at, at + size));
    for (let run = items.next(limit); run !== null; run = items.next(limit)) runs.push(run);
  }
  return { items, runs };
}
const parsedRuns = (runs: string[]) => runs.filter((r) => r.trim() !== "").flatMap((r) => JSON.parse(`[${r}]`));

describe("a long array's items as the answer arrives", () => {
  it.each([
    ["all at once", whole.length, 1_000_000],
    ["a character at a time", 1, 1_000_000],
    ["in pieces of 7, scanning 5 at a time", 7, 5],
    ["all at once, scanning 1 at a time", whole.length, 1],
  ])("%s: the runs parse to the items; the rest is the object with the array empty", (_how, size, limit) => {
    const { items, runs } = split(whole, size, limit);
    expect(parsedRuns(runs).map((s: { id: number }) => s.id)).toEqual([1, 2, 3]);
    expect(parsedRuns(runs)[2].title).toBe('c,"d"');
    expect(items.arrayDone).toBe(true);
    const rest = JSON.parse(items.rest());
    expect(Object.keys(rest)).toEqual(["playlist", "songs", "entryIds"]);
    expect(rest.songs).toEqual([]);
    expect(rest.entryIds).toEqual([7, 8, 9]);
    const head = JSON.parse(`${items.head()}]}`);
    expect(Object.keys(head)).toEqual(["playlist", "songs"]);
    expect(head.playlist.name).toBe('Odd "songs":[ {name}');
  });

  it.each([
    ["inside a string with escaped quotes", whole.slice(0, whole.indexOf('songs\\":[') + 3), []],
    ["before the array", whole.slice(0, whole.indexOf('"songs":[') + 4), []],
    ["inside the second song", whole.slice(0, whole.indexOf('"b]}"') + 3), [1]],
    ["after an escaped backslash's quote", whole.slice(0, whole.indexOf("a\\\\") + 2), []],
    ["just after the second song", whole.slice(0, whole.indexOf('{"id":3,"title"')), [1, 2]],
  ])("waits when the text stops %s", (_where, text, ids) => {
    const { items, runs } = split(text, text.length, 1_000_000);
    expect(parsedRuns(runs).map((s: { id: number }) => s.id)).toEqual(ids);
    expect(items.arrayDone).toBe(false);
    expect(items.head() === null).toBe(!text.includes('"songs":['));
  });

  it.each([
    ["an empty array", '{"a":1,"songs":[],"b":[2]}', "songs", [], { a: 1, songs: [], b: [2] }],
    ["an array of numbers", '{"songs":[1],"entryIds":[4,5,6]}', "entryIds", [4, 5, 6], { songs: [1], entryIds: [] }],
    ["no such array", '{"songs":{"x":[1]},"n":"songs"}', "songs", [], { songs: { x: [1] }, n: "songs" }],
    ["blanks between items", '{ "songs" : [ {"id":1} , 2 ] }', "songs", [{ id: 1 }, 2], { songs: [] }],
  ])("%s", (_what, text, key, expected, rest) => {
    const { items, runs } = split(text, 3, 4, key);
    expect(parsedRuns(runs)).toEqual(expected);
    expect(JSON.parse(items.rest())).toEqual(rest);
  });
});
