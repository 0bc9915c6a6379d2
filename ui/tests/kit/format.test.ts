import { describe, expect, it } from "vitest";
import { countNoun, formatMinutes, formatTime } from "../../src/kit/format";

describe("formatTime", () => {
  it.each([
    [NaN, "0:00"],
    [Infinity, "0:00"],
    [-Infinity, "0:00"],
    [-5, "0:00"],
    [0, "0:00"],
    [7, "0:07"],
    [59.9, "0:59"],
    [61, "1:01"],
    [600, "10:00"],
    [3599.9, "59:59"],
    [3600, "1:00:00"],
    [3725, "1:02:05"],
    [36000 + 59, "10:00:59"],
  ])("%s seconds -> %s", (seconds, text) => {
    expect(formatTime(seconds)).toBe(text);
  });
});

describe("formatMinutes", () => {
  it.each([
    [0, "0 min"],
    [29, "0 min"],
    [30, "1 min"],
    [89, "1 min"],
    [90, "2 min"],
    [3540, "59 min"],
    [3569, "59 min"],
    [3570, "1 hr 0 min"],
    [5400, "1 hr 30 min"],
    [7200 + 600, "2 hr 10 min"],
    [NaN, "0 min"],
    [-120, "0 min"],
  ])("%s seconds -> %s", (seconds, text) => {
    expect(formatMinutes(seconds)).toBe(text);
  });
});

describe("countNoun", () => {
  it.each([
    [1, "song", "1 song"],
    [0, "song", "0 songs"],
    [2, "song", "2 songs"],
    [1234, "play", "1,234 plays"],
    [1234567, "song", "1,234,567 songs"],
    [-1, "song", "-1 songs"],
  ])("%s %s -> %s", (n, noun, text) => {
    expect(countNoun(n, noun)).toBe(text);
  });
});
