import { describe, expect, it } from "vitest";
import { isFastStep, visibleRange } from "../../src/views/visible-range";

describe("visible rows", () => {
  it("a list of 45 rows at the top of a 440 px area draws rows 0 to 19", () => {
    expect(visibleRange({ top: 0, scrollTop: 0, viewHeight: 440, count: 45 })).toEqual([0, 20]);
  });

  it("never draws more than 31 rows of a long list", () => {
    let most = 0;
    for (let scrollTop = 0; scrollTop < 45 * 44; scrollTop += 7) {
      const [s, e] = visibleRange({ top: 0, scrollTop, viewHeight: 440, count: 45 });
      most = Math.max(most, e - s);
      expect(s).toBeGreaterThanOrEqual(0);
      expect(e).toBeLessThanOrEqual(45);
    }
    expect(most).toBeLessThanOrEqual(31);
  });

  it.each([
    ["a list lower down, not yet reached: only the 10 extra rows", { top: 600, scrollTop: 0, viewHeight: 440, count: 100 }, [0, 7]],
    ["a list lower down, partly in view", { top: 300, scrollTop: 0, viewHeight: 440, count: 100 }, [0, 14]],
    ["scrolled into the middle", { top: 0, scrollTop: 4400, viewHeight: 440, count: 1000 }, [90, 120]],
    ["an empty list", { top: 0, scrollTop: 0, viewHeight: 440, count: 0 }, [0, 0]],
  ])("%s", (_name, input, range) => {
    expect(visibleRange(input)).toEqual(range);
  });
});

describe("fast scroll steps", () => {
  it.each([
    ["a wheel notch", 100, 820, false],
    ["just under half the view", 409, 820, false],
    ["half the view", 410, 820, true],
    ["a jump of a page upwards", -820, 820, true],
    ["a step in an area not laid out yet", 500, 0, false],
  ])("%s", (_name, step, viewHeight, fast) => {
    expect(isFastStep(step, viewHeight)).toBe(fast);
  });
});

