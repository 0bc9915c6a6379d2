import { describe, expect, it } from "vitest";
import { payloadKey, playerStatePayload } from "../../src/player/state-payload";
import { INITIAL_STATE_FOR_TESTS } from "../player/initial-state";
import type { Song, Station } from "../../src/player/types";

const station: Station = {
  id: 0, uuid: null, name: "Night FM", url: "http://radio.example/stream", homepage: null, favicon: null, country: null, codec: null, bitrate: null, tags: null,
};

describe("player-state payload", () => {
  it("is empty when nothing is loaded, keys in order", () => {
    const p = playerStatePayload(INITIAL_STATE_FOR_TESTS);
    expect(Object.keys(p)).toEqual(["songId", "title", "artist", "album", "albumId", "artworkPath", "isPlaying", "position", "duration", "hasQueue", "radio"]);
    expect(p).toMatchObject({ songId: null, title: null, hasQueue: false, radio: false, duration: 0 });
  });

  it("sends missing song fields as null", () => {
    const song = { id: 4, title: "Tone", artist: "Gen", album: null, albumId: null, path: "/x.ogg", duration: 9 } as unknown as Song;
    const p = playerStatePayload({ ...INITIAL_STATE_FOR_TESTS, current: song, queue: [4], isPlaying: true, position: 2, duration: 9 });
    expect(p).toEqual({
      songId: 4, title: "Tone", artist: "Gen", album: null, albumId: null, artworkPath: null,
      isPlaying: true, position: 2, duration: 9, hasQueue: true, radio: false,
    });
    expect(payloadKey(p)).toBe("4|Tone|true|true");
  });

  it("radio: the stream title, else the station name", () => {
    const base = { ...INITIAL_STATE_FOR_TESTS, position: 30, duration: 5 };
    const tuning = playerStatePayload({ ...base, radio: { station, title: null, status: "connecting" } });
    expect(tuning).toMatchObject({ title: "Night FM", artist: "Night FM", album: "Night FM", duration: 0, hasQueue: true, radio: true, position: 30 });
    const titled = playerStatePayload({ ...base, radio: { station, title: "Song A", status: "playing" } });
    expect(titled.title).toBe("Song A");
    expect(payloadKey(titled)).not.toBe(payloadKey(tuning));
  });
});
