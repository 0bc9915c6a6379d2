import { describe, expect, it } from "vitest";
import type { Station } from "../../src/api";
import {
  chipLabel,
  directoryFailureLine,
  linkStation,
  linkStationName,
  RADIO_SUGGESTIONS,
  sameStation,
  stationHash,
  stationSubtitle,
} from "../../src/pages/radio/stations";

const station = (over: Partial<Station>): Station => ({
  id: 0,
  uuid: null,
  name: "S",
  url: "http://s/1",
  homepage: null,
  favicon: null,
  country: null,
  codec: null,
  bitrate: null,
  tags: null,
  ...over,
});

describe("sameStation", () => {
  it.each([
    ["both uuids equal", { uuid: "a", url: "http://x" }, { uuid: "a", url: "http://y" }, true],
    ["both uuids differ", { uuid: "a" }, { uuid: "b" }, false],
    ["one uuid, same link", { uuid: "a" }, { uuid: null }, true],
    ["one uuid, other link", { uuid: "a" }, { uuid: null, url: "http://s/2" }, false],
    ["no uuids, same link", {}, {}, true],
  ] as const)("%s", (_, a, b, same) => {
    expect(sameStation(station(a), station(b))).toBe(same);
  });
});

describe("stationSubtitle", () => {
  it.each([
    [{ country: "India", codec: "MP3", bitrate: 128, tags: "film,tamil,90s,retro" }, "India · MP3 128 kbps · film, tamil, 90s"],
    [{ codec: "AAC" }, "AAC"],
    [{ bitrate: 64 }, "64 kbps"],
    [{ country: "", tags: "" }, ""],
    [{ tags: "jazz" }, "jazz"],
  ] as const)("%j", (over, text) => {
    expect(stationSubtitle(station(over))).toBe(text);
  });
});

describe("stationHash", () => {
  it("hashes by character, taking each one's first UTF-16 unit", () => {
    expect(stationHash("")).toBe(0);
    expect(stationHash("ab")).toBe(97 * 31 + 98);
    // "𝄞" is one character: only its first unit (0xd834) counts.
    expect(stationHash("𝄞")).toBe(0xd834);
    expect(stationHash("x".repeat(40))).toBeGreaterThanOrEqual(0);
  });
});

describe("adding by link", () => {
  it.each([
    ["  My Station ", "http://s/1", "My Station"],
    ["", " http://radio.example:8000/live ", "radio.example"],
    ["   ", "not a link", "Radio"],
    ["", "", "Radio"],
  ])("name %j, link %j -> %j", (name, link, want) => {
    expect(linkStationName(name, link)).toBe(want);
  });

  it("saves only the name and the trimmed link", () => {
    expect(linkStation("", " https://s.example/a.pls ")).toEqual(
      station({ name: "s.example", url: "https://s.example/a.pls" }),
    );
  });

  it("offers ten chips with capitals", () => {
    expect(RADIO_SUGGESTIONS).toHaveLength(10);
    expect(RADIO_SUGGESTIONS[0]).toBe("tamil");
    expect(chipLabel("lofi")).toBe("Lofi");
  });

  it.each([
    ["Couldn't reach the station directory: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server", "couldn't be reached"],
    ["Couldn't reach the station directory: The requested URL returned error: 503", "couldn't be reached"],
    ["Unexpected answer from the station directory: parse error", "couldn't read"],
    ["the runtime's own text", "couldn't be reached"],
  ])("a failed search %j is told plainly first", (error, plain) => {
    expect(directoryFailureLine(error)).toContain(plain);
  });
});
