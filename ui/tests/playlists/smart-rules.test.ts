import { describe, expect, it } from "vitest";
import {
  defaultSmartRules,
  fieldOps,
  inputNumber,
  newSmartRule,
  readLimit,
  readSmartRules,
  rulesForSaving,
  smartPlaylistName,
  SMART_FIELDS,
  SMART_OPS,
} from "../../src/playlists/smart-rules";

describe("the fields and operators offered", () => {
  it.each([
    ["title", "is", ""],
    ["composer", "is", ""],
    ["path", "is", ""],
    ["year", "eq", 1990],
    ["rating", "eq", 1990],
    ["favorite", "is", true],
    ["date_added", "within_days", 30],
    ["last_played", "within_days", 30],
    ["mood", "is", ""],
  ])("a new %s rule starts as %s %s", (field, op, value) => {
    expect(newSmartRule(field)).toEqual({ field, op, value });
  });

  it("offers the date added only 'in the last', the last played both", () => {
    expect(fieldOps("date_added").map((o) => o.value)).toEqual(["within_days"]);
    expect(fieldOps("last_played").map((o) => o.value)).toEqual(["within_days", "not_within_days"]);
    expect(fieldOps("unknown")).toBe(SMART_OPS.text);
  });

  it("offers only operators the native translation takes for each field", () => {
    const native: Record<string, string[]> = {
      text: ["is", "is_not", "contains", "not_contains", "starts_with"],
      number: ["eq", "is", "neq", "is_not", "gt", "lt", "gte", "lte"],
    };
    for (const f of SMART_FIELDS) {
      const ops = fieldOps(f.value).map((o) => o.value);
      if (f.type === "text") expect(native.text).toEqual(expect.arrayContaining(ops));
      if (f.type === "number" || f.type === "bool") expect(native.number).toEqual(expect.arrayContaining(ops));
    }
  });
});

describe("what the editor saves", () => {
  const base = { match: "all" as const, sort: "album", limit: null };
  it.each([
    ["a blank text rule is dropped", [{ field: "genre", op: "is", value: "   " }], []],
    ["a text rule keeps its value untrimmed", [{ field: "title", op: "contains", value: " Rain " }], [{ field: "title", op: "contains", value: " Rain " }]],
    ["a number that is not finite becomes 0", [{ field: "year", op: "gte", value: Number.NaN }], [{ field: "year", op: "gte", value: 0 }]],
    ["a bool stays a bool", [{ field: "favorite", op: "is", value: false }], [{ field: "favorite", op: "is", value: false }]],
    ["a date value stays a number", [{ field: "last_played", op: "not_within_days", value: 90 }], [{ field: "last_played", op: "not_within_days", value: 90 }]],
  ])("%s", (_name, rules, saved) => {
    expect(rulesForSaving({ ...base, rules }).rules).toEqual(saved);
  });

  it.each([
    [null, null],
    [0, null],
    [-3, null],
    [2.7, 2],
    [25, 25],
    [Number.POSITIVE_INFINITY, null],
  ])("a limit of %s is saved as %s", (limit, saved) => {
    expect(rulesForSaving({ ...base, rules: [], limit }).limit).toBe(saved);
  });

  it.each([
    ["", null],
    ["0", null],
    ["  ", null],
    ["12", 12],
    ["abc", null],
  ])("the limit input %j reads as %s", (text, limit) => {
    expect(readLimit(text)).toBe(limit);
  });

  it.each([
    ["", 0],
    ["1995", 1995],
    ["-", 0],
  ])("the number input %j reads as %s", (text, n) => {
    expect(inputNumber(text)).toBe(n);
  });

  it.each([
    ["  ", undefined, "Smart Playlist"],
    ["  90s  ", undefined, "90s"],
    ["", "Old name", "Old name"],
  ])("the name %j (was %s) is saved as %j", (typed, previous, name) => {
    expect(smartPlaylistName(typed, previous)).toBe(name);
  });
});

describe("reading stored rules", () => {
  it.each([
    [null],
    ["not json"],
    ["[1,2]"],
  ])("%j starts like a new playlist", (text) => {
    expect(readSmartRules(text)).toEqual(defaultSmartRules());
  });

  it("keeps what the editor can show and mends the rest", () => {
    const text = JSON.stringify({
      match: "any",
      rules: [
        { field: "genre", op: "contains", value: "Film" },
        { field: "year", op: "bogus", value: "1990" },
        { field: "favorite", op: "is", value: true },
        "junk",
      ],
      limit: 0,
    });
    expect(readSmartRules(text)).toEqual({
      match: "any",
      rules: [
        { field: "genre", op: "contains", value: "Film" },
        { field: "year", op: "eq", value: 1990 },
        { field: "favorite", op: "is", value: true },
      ],
      sort: "album",
      limit: null,
    });
  });
});
