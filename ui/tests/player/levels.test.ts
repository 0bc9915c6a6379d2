import { describe, expect, it } from "vitest";
import { fadeLength, levelGain } from "../../src/player/levels";

const song = (loudness: number | null, peak: number | null, albumLoudness: number | null = null) => ({ loudness, peak, albumLoudness });

describe("levelling gain", () => {
  it.each<[string, ReturnType<typeof song>, "off" | "track" | "album", number]>([
    ["off", song(-8, 0.5), "off", 1],
    ["loud song is cut", song(-8, 0.5), "track", 0.398],
    ["quiet song: boost capped at +12 dB", song(-30, 0.2), "track", 3.981],
    ["quiet song: boost limited by the peak", song(-30, 0.5), "track", 1.96],
    ["album mode without album loudness uses the song's", song(-8, 0.5, null), "album", 0.398],
    ["album mode uses the album's loudness", song(-8, null, -20), "album", 1.585],
    ["unmeasured song", song(null, 0.9), "track", 1],
    ["a cut is never reduced by the peak rule", song(-6, 1.2), "track", 0.316],
  ])("%s", (_name, s, mode, gain) => {
    expect(levelGain(s, mode)).toBeCloseTo(gain, 3);
  });
});

describe("fade length", () => {
  const on = { crossfade: 12, crossfadeAlbums: false, graphInserted: true };
  it.each<[string, typeof on, number | null, number | null, number, number, number]>([
    ["20 s song, long next song", on, 1, 2, 300, 20, 20 / 3],
    ["same album without album crossfades is a cut", on, 4, 4, 300, 300, 0],
    ["same album with album crossfades", { ...on, crossfadeAlbums: true }, 4, 4, 300, 300, 12],
    ["no graph, no fade", { ...on, graphInserted: false }, 1, 2, 300, 300, 0],
    ["crossfade 0 is gapless", { ...on, crossfade: 0 }, 1, 2, 300, 300, 0],
    ["short next song", on, 1, 2, 9, 300, 3],
    ["unknown next length counts as three fades", { ...on, crossfade: 4 }, null, null, 0, 300, 4],
  ])("%s", (_name, settings, a, b, nextDuration, currentDuration, expected) => {
    expect(fadeLength(settings, { albumId: a }, { albumId: b, duration: nextDuration }, currentDuration)).toBeCloseTo(expected, 5);
  });
});
