import { describe, expect, it } from "vitest";
import { PALETTE, paletteColor, seedHash } from "../../src/kit/palette";

describe("seedHash", () => {
  it.each([
    ["", 0],
    ["a", 97],
    ["ab", 97 * 31 + 98],
    ["abc", (97 * 31 + 98) * 31 + 99],
    // Wraps to a signed 32-bit integer at every step, then takes the magnitude.
    ["/Music/Some Artist/Some Album", Math.abs(javaHash("/Music/Some Artist/Some Album"))],
    ["ஆனந்த யாழை", Math.abs(javaHash("ஆனந்த யாழை"))],
  ])("%j -> %d", (text, hash) => {
    expect(seedHash(text)).toBe(hash);
  });

  it("is non-negative and stable for long texts", () => {
    const text = "x".repeat(10_000) + "/folder/name";
    expect(seedHash(text)).toBe(seedHash(String(text)));
    expect(seedHash(text)).toBeGreaterThanOrEqual(0);
    expect(Number.isInteger(seedHash(text))).toBe(true);
  });

  it("can reach 2147483648, the magnitude of the lowest 32-bit integer", () => {
    const text = findMinHashText();
    expect(seedHash(text)).toBe(2147483648);
  });
});

describe("paletteColor", () => {
  it.each([
    [0, PALETTE[0]],
    [7, PALETTE[7]],
    [8, PALETTE[0]],
    [-1, PALETTE[1]],
    [-9, PALETTE[1]],
    [2147483648, PALETTE[0]],
    [13, PALETTE[5]],
    [2.7, PALETTE[2]],
    [NaN, PALETTE[0]],
  ])("%d -> %s", (seed, colour) => {
    expect(paletteColor(seed)).toBe(colour);
  });

  it("gives equal paths the same colour", () => {
    const path = "/home/me/Music/Album";
    expect(paletteColor(seedHash(path))).toBe(paletteColor(seedHash(path.slice())));
  });

  it("holds the eight artwork colours in order", () => {
    expect(PALETTE).toEqual(["#d9534f", "#eaa53c", "#4fa3a5", "#7a9e4f", "#c06c84", "#6c7fc0", "#e07a3f", "#b08850"]);
  });
});

// The reference: 32-bit wrap-around arithmetic with BigInt.
function javaHash(text: string): number {
  let h = 0n;
  for (let i = 0; i < text.length; i++) h = BigInt.asIntN(32, h * 31n + BigInt(text.charCodeAt(i)));
  return Number(h);
}

// A text whose hash is exactly -2^31: the digits of 2^31 in base 31, five code units.
function findMinHashText(): string {
  let rest = 2 ** 31;
  const units: number[] = [];
  for (let power = 4; power >= 0; power--) {
    const place = 31 ** power;
    units.push(Math.floor(rest / place));
    rest %= place;
  }
  return String.fromCharCode(...units);
}
