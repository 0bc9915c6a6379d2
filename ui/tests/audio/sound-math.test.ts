import { describe, expect, it } from "vitest";
import { EQ_PRESETS, EFFECT_PRESETS, OFF_EFFECTS, effectSettingsOf } from "../../src/audio/presets";
import {
  bassBoostDb,
  channelMap,
  deviceMapFromLabels,
  effectParams,
  limiterSettings,
  orderText,
  preampDb,
} from "../../src/audio/sound-math";

const bassBoosted = EQ_PRESETS.find((p) => p.id === "bass")!;
const eqOn = { enabled: true, bands: bassBoosted.bands, bass: bassBoosted.bass, preamp: 0 };
const eqOff = { enabled: false, bands: Array(10).fill(0), bass: 0, preamp: 0 };
const echo30 = { ...OFF_EFFECTS, mode: "echo" as const, mix: 30 };

describe("equalizer level", () => {
  it.each<[string, typeof eqOn, typeof OFF_EFFECTS, number, number, { threshold: number; ratio: number }]>([
    ["Bass Boosted, preamp 0", eqOn, OFF_EFFECTS, 4.8, -6.216, { threshold: -1.5, ratio: 20 }],
    ["echo at mix 30 with the EQ off", eqOff, echo30, 0, -1.2, { threshold: -1.5, ratio: 20 }],
    ["everything off", eqOff, OFF_EFFECTS, 0, 0, { threshold: 0, ratio: 1 }],
    ["EQ settings while switched off count for nothing", { ...eqOn, enabled: false }, OFF_EFFECTS, 0, 0, { threshold: 0, ratio: 1 }],
  ])("%s", (_name, eq, effects, bass, preamp, limiter) => {
    expect(bassBoostDb(eq)).toBeCloseTo(bass, 6);
    expect(preampDb(eq, effects)).toBeCloseTo(preamp, 6);
    expect(limiterSettings(eq, effects)).toEqual(limiter);
  });
});

describe("effect parameters", () => {
  const preset = (id: string) => effectSettingsOf(EFFECT_PRESETS.find((p) => p.id === id)!);
  it.each<[string, ReturnType<typeof preset>, Partial<ReturnType<typeof effectParams>>]>([
    ["off", preset("off"), { dry: 1, echoSend: 0, echoReturn: 0, self: 0, cross: 0, spaceReturn: 0 }],
    ["Tape Echo feeds back on its own channel", preset("tape"), { echoSend: 1, echoReturn: 0.3, self: 0.45, cross: 0, delay: 0.33, tone: 3000 }],
    ["Wide Echo crosses over", preset("wide"), { self: 0, cross: 0.4, delay: 0.25 }],
    ["Hall", preset("hall"), { dry: 1 - 0.4 * 0.28, spaceReturn: 0.28, echoReturn: 0, predelay: 0.025 }],
    ["limits: feedback 95 and time 5 ms", { ...preset("tape"), feedback: 95, timeMs: 5 }, { self: 0.85, delay: 0.04 }],
  ])("%s", (_name, settings, expected) => {
    const p = effectParams(settings);
    for (const [k, v] of Object.entries(expected)) expect(p[k as keyof typeof p]).toBeCloseTo(v as number, 6);
  });

  it("presets carry their id and no name", () => {
    expect(preset("slapback")).toEqual({
      mode: "echo", mix: 25, timeMs: 110, feedback: 15, tone: 6000, pingPong: false, size: 2.4, predelayMs: 20, presetId: "slapback",
    });
  });
});

describe("speaker layout", () => {
  it.each<[string, number[], number[] | null]>([
    ["standard labels", [1, 2, 3, 4, 5, 6], [0, 1, 2, 3, 4, 5]],
    ["sub before centre", [1, 2, 4, 3, 5, 6], [0, 1, 3, 2, 4, 5]],
    ["rear surround labels", [1, 2, 3, 4, 33, 34], [0, 1, 2, 3, 4, 5]],
    ["direct surround labels, extra channels", [1, 2, 3, 4, 7, 8, 10, 11], [0, 1, 2, 3, 6, 7]],
    ["no centre", [1, 2, 4, 5, 6], null],
    ["empty", [], null],
  ])("device map from %s", (_name, labels, map) => {
    expect(deviceMapFromLabels(labels)).toEqual(map);
  });

  it.each<[string, number[] | null, number[]]>([
    ["auto", [0, 1, 3, 2, 4, 5], [0, 1, 3, 2, 4, 5]],
    ["auto", null, [0, 1, 2, 3, 4, 5]],
    ["standard", [0, 1, 3, 2, 4, 5], [0, 1, 2, 3, 4, 5]],
    ["swapped", null, [0, 1, 3, 2, 4, 5]],
    ["unknown", [0, 1, 2, 3, 6, 7], [0, 1, 2, 3, 6, 7]],
  ])("channel map of order %s with device map %j", (order, device, map) => {
    expect(channelMap(order, device)).toEqual(map);
  });

  it("names the order", () => {
    expect(orderText([0, 1, 3, 2, 4, 5])).toBe("L R Sub C SL SR");
    expect(orderText([0, 1, 2, 3, 4, 5])).toBe("L R C Sub SL SR");
  });
});
