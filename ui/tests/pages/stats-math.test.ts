import { describe, expect, it } from "vitest";
import {
  axisTicks,
  axisTop,
  bucketDate,
  chartLayout,
  heatCellLabel,
  heatLevel,
  hourLabel,
  nothingPlayedTitle,
  readPeriod,
} from "../../src/pages/stats/stats-math";
import { cleanupWords, purgedMessage, purgeQuestion } from "../../src/pages/settings/settings-texts";

describe("axis ticks", () => {
  it.each([
    [7, [0, 2, 4, 6, 8]],
    [100, [0, 50, 100]],
    [0, [0]],
    [-3, [0]],
    [1, [0, 1]],
    [2, [0, 1, 2]],
    [3, [0, 1, 2, 3]],
    [23, [0, 10, 20, 30]],
  ])("up to %s: %j", (max, ticks) => {
    expect(axisTicks(max)).toEqual(ticks);
  });
  it("the top is the last tick, or 1 over nothing", () => {
    expect(axisTop([0, 2, 4])).toBe(4);
    expect(axisTop([0])).toBe(1);
  });
});

describe("the chart's slots", () => {
  it.each([
    [656, 31, 20, 18, 3],
    [656, 13, 620 / 13, 24, 2],
    [36, 5, 0, 1, 56],
  ])("%s px wide with %s buckets", (width, n, slot, bar, every) => {
    const l = chartLayout(width, n);
    expect(l.slot).toBeCloseTo(slot);
    expect(l.bar).toBe(bar);
    expect(l.labelEvery).toBe(every);
  });
});

describe("the heat map", () => {
  it.each([
    [10, 10, 4],
    [2, 10, 0],
    [5, 10, 2],
    [0, 10, -1],
    [3, 0, -1],
    [7.99, 10, 3],
    [3.99, 10, 1],
    [8, 10, 3],
  ])("%s of %s is level %s", (v, max, level) => {
    expect(heatLevel(v, max)).toBe(level);
  });
  it.each([
    [0, "12am"],
    [1, "1am"],
    [11, "11am"],
    [12, "12pm"],
    [23, "11pm"],
  ])("hour %s reads %s", (h, text) => {
    expect(hourLabel(h)).toBe(text);
  });
  it("the last Monday cell wraps to midnight", () => {
    expect(heatCellLabel(1, 23)).toBe("Mon · 11pm–12am");
  });
});

describe("periods and dates", () => {
  it.each([
    ["month", "Nothing played in the last 30 days"],
    ["year", "Nothing played in the last 12 months"],
    ["all", "Nothing played in the library yet"],
  ] as const)("%s empty: %s", (period, title) => {
    expect(nothingPlayedTitle(period)).toBe(title);
  });
  it("an unknown stored period reads as the month", () => {
    expect(readPeriod("week")).toBe("month");
    expect(readPeriod("all")).toBe("all");
  });
  it("bucket labels are local midnights", () => {
    const month = bucketDate("2026-03");
    expect([month.getFullYear(), month.getMonth(), month.getDate(), month.getHours()]).toEqual([2026, 2, 1, 0]);
    const day = bucketDate("2026-12-07");
    expect([day.getFullYear(), day.getMonth(), day.getDate(), day.getHours()]).toEqual([2026, 11, 7, 0]);
  });
});

describe("settings texts", () => {
  it("saves the words trimmed, one per line, without blank lines", () => {
    expect(cleanupWords("  Hits  \n\nRip\r\n   ")).toEqual(["Hits", "Rip"]);
  });
  it.each([
    [3, "Removed 3 songs from the library"],
    [1, "Removed 1 song from the library"],
  ])("a purge of %s toasts %j", (n, text) => {
    expect(purgedMessage(n)).toBe(text);
  });
  it("asks about missing songs with their count", () => {
    expect(purgeQuestion(2)).toBe("Remove 2 missing songs from the library? They'll also leave any playlists. Files on disk aren't touched.");
  });
});
