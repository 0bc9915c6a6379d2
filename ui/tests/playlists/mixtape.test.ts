import { describe, expect, it } from "vitest";
import {
  balanceSides,
  doesNotFit,
  moveToOtherSide,
  moveWithinSide,
  readMixtapeMeta,
  sideIds,
  sideStatus,
  splitBySide,
  tapeRecord,
} from "../../src/playlists/mixtape";
import type { Sides, TapeEntry } from "../../src/playlists/mixtape";
import { clipText, coverFileName, coverGeometry, dataUrl, embedFontFace, inlineFonts, pngPath } from "../../src/playlists/cover";
import { addedMessage } from "../../src/actions/playlist-actions";
import type { Song } from "../../src/api/records";

const song = (id: number, duration: number, title = `Song ${id}`) => ({ id, duration, title }) as Song;
const entry = (id: number, duration: number): TapeEntry => ({ song: song(id, duration), entryId: 100 + id });
const sides = (a: [number, number][], b: [number, number][]): Sides => ({
  a: a.map(([id, d]) => entry(id, d)),
  b: b.map(([id, d]) => entry(id, d)),
});
const ids = (s: Sides) => [s.a.map((e) => e.song.id), s.b.map((e) => e.song.id)];

describe("balancing the sides", () => {
  it.each([
    ["300, 200, 100 puts the long song alone", sides([[1, 300], [2, 200], [3, 100]], []), [[1], [2, 3]]],
    ["two equal songs go one on each side", sides([[1, 100]], [[2, 100]]), [[1], [2]]],
    ["a tie keeps the earlier cut", sides([[1, 100], [2, 50], [3, 100]], []), [[1], [2, 3]]],
    ["songs never change order across the boundary", sides([[1, 100], [2, 100]], [[3, 10]]), [[1], [2, 3]]],
    ["one song ties at both cuts and the earlier (empty A) wins", sides([[1, 100]], []), [[], [1]]],
    ["no songs give two blank sides", sides([], []), [[], []]],
  ])("%s", (_name, given, expected) => {
    expect(ids(balanceSides(given))).toEqual(expected);
  });
});

describe("moving entries", () => {
  const start = sides([[1, 60], [2, 60]], [[3, 60], [4, 60]]);
  it.each([
    ["the second of A up", moveWithinSide(start, "A", 1, -1), [[2, 1], [3, 4]]],
    ["the first of B down", moveWithinSide(start, "B", 0, 1), [[1, 2], [4, 3]]],
    ["the last of B down does nothing", moveWithinSide(start, "B", 1, 1), [[1, 2], [3, 4]]],
    ["an A song to B goes first on B", moveToOtherSide(start, "A", 0), [[2], [1, 3, 4]]],
    ["the first B song to A goes last on A", moveToOtherSide(start, "B", 0), [[1, 2, 3], [4]]],
  ])("%s", (_name, result, expected) => {
    expect(ids(result)).toEqual(expected);
  });

  it("sends both sides' entry ids", () => {
    expect(sideIds(start)).toEqual([
      [101, 102],
      [103, 104],
    ]);
  });
});

describe("the side line against the capacity", () => {
  it.each([
    [1800, 1800, "30:00 of 30:00", false, 100],
    [1801, 1800, "30:01 of 30:00 · 0:01 too long", true, 100],
    [900, 1800, "15:00 of 30:00", false, 50],
    [0, 2700, "0:00 of 45:00", false, 0],
    [4000, 3600, "1:06:40 of 1:00:00 · 6:40 too long", true, 100],
  ])("%s s of %s s reads %j", (duration, capacity, text, over, fill) => {
    expect(sideStatus(duration, capacity)).toEqual({ text, over, fill });
  });

  it("a tape doesn't fit when either side is over by a second", () => {
    expect(doesNotFit(sides([[1, 1800]], [[2, 1800]]), 60)).toBe(false);
    expect(doesNotFit(sides([[1, 1800]], [[2, 1801]]), 60)).toBe(true);
  });
});

describe("reading the meta", () => {
  const playlist = { name: "Drive", meta: null as string | null };
  it.each([
    ["nothing stored", null, { tape: 60, label: "Drive", color: "#d9534f", note: "" }],
    ["not JSON", "{oops", { tape: 60, label: "Drive", color: "#d9534f", note: "" }],
    ["only a tape of 45", '{"tape":45}', { tape: 60, label: "Drive", color: "#d9534f", note: "" }],
    [
      "a complete meta",
      '{"tape":90,"label":"","color":"#4FA3A5","note":"Ooty"}',
      { tape: 90, label: "", color: "#4FA3A5", note: "Ooty" },
    ],
    ["a bad colour", '{"tape":120,"color":"red","note":5}', { tape: 120, label: "Drive", color: "#d9534f", note: "" }],
  ])("%s", (_name, meta, expected) => {
    expect(readMixtapeMeta({ ...playlist, meta })).toEqual(expected);
  });

  it("splits by side in the order received and plays A then B", () => {
    const s = splitBySide([song(1, 10), song(2, 20), song(3, 30)], [11, 12, 13], ["B", "A", "A"]);
    expect(ids(s)).toEqual([[2, 3], [1]]);
    const record = tapeRecord({ id: 7, name: "Drive" }, { tape: 90, label: "", color: "#4fa3a5", note: "" }, s);
    expect(record).toEqual({ playlistId: 7, label: "Drive", color: "#4fa3a5", tape: "C-90", ids: [2, 3, 1], sides: ["A", "A", "B"], durations: [20, 30, 10] });
  });
});

describe("the cover picture", () => {
  it.each([
    [12, 3, false, 1108],
    [0, 0, false, 734],
    [2, 5, true, 920],
  ])("%s and %s songs, note %s: %s high", (a, b, note, height) => {
    expect(coverGeometry(a, b, note).height).toBe(height);
  });

  it.each([
    ["Tape", "Tape cover.png"],
    ['a/b\\c:d*e?f"g<h>i|j', "a_b_c_d_e_f_g_h_i_j cover.png"],
    ["   ", "Mixtape cover.png"],
  ])("suggests %j as %j", (name, file) => {
    expect(coverFileName(name)).toBe(file);
  });

  it.each([
    ["/home/u/Tape", "/home/u/Tape.png"],
    ["/home/u/Tape.PNG", "/home/u/Tape.PNG"],
    ["/home/u/Tape.png", "/home/u/Tape.png"],
  ])("saves %j as %j", (chosen, path) => {
    expect(pngPath(chosen)).toBe(path);
  });

  it("clips long texts and writes the fonts out", () => {
    expect(clipText("abcdef", 6)).toBe("abcdef");
    expect(clipText("abcdefg", 6)).toBe("abcde…");
    const fonts: Record<string, string> = { "--font-hand": ' "Marker Felt", cursive ', "--font-sans": "sans-serif", "--font-display": "serif" };
    expect(inlineFonts('<text font-family="var(--font-hand)"/><t f="var(--font-sans)"/>', (n) => fonts[n])).toBe(
      `<text font-family="'Marker Felt', cursive"/><t f="sans-serif"/>`,
    );
  });
});

describe("the font face carried inside the cover picture", () => {
  it("goes first inside the picture, before anything drawn", () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><text>A</text></svg>';
    expect(embedFontFace(svg, "Permanent Marker", "data:font/woff2;base64,AAEC")).toBe(
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><defs><style>@font-face{font-family:\'Permanent Marker\';' +
        "src:url(data:font/woff2;base64,AAEC) format('woff2');}</style></defs><text>A</text></svg>",
    );
    expect(embedFontFace("no picture", "X", "data:,")).toBe("no picture");
  });

  it.each([
    [[], ""],
    [[0, 1, 2], "AAEC"],
    [[255, 254, 253, 252], "//79/A=="],
  ])("encodes %o as base64", (bytes, text) => {
    expect(dataUrl(new Uint8Array(bytes), "font/woff2")).toBe(`data:font/woff2;base64,${text}`);
  });

  it("encodes more bytes than one call can spread", () => {
    const bytes = new Uint8Array(100_000).map((_, i) => i % 251);
    expect(atob(dataUrl(bytes, "x/y").slice("data:x/y;base64,".length)).length).toBe(100_000);
  });
});

describe("the toast after adding songs", () => {
  it.each([
    [{ name: "Drive", kind: "mixtape" as const }, ["Rain"], 'Recorded "Rain" onto Drive'],
    [{ name: "Drive", kind: "normal" as const }, ["a", "b", "c"], "Added 3 songs to Drive"],
    [{ name: "Drive", kind: "normal" as const }, ["Rain"], 'Added "Rain" to Drive'],
  ])("%o with %o", (playlist, titles, text) => {
    expect(addedMessage(playlist, titles.map((title) => ({ title })))).toBe(text);
  });
});
