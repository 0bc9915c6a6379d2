import { describe, expect, it } from "vitest";
import { revealScrollTop } from "../../src/hooks/use-reveal";

// The main scroll area of a 960 x 620 window: under the 56 px top bar, above the player bar.
const view = { top: 56, height: 476, scrollTop: 1000 };

describe("revealing an answer", () => {
  it.each([
    ["a box in view stays", { top: 100, height: 100 }, null],
    ["a box that fits with its margin above the foot stays", { top: 416, height: 100 }, null],
    ["a box below the fold comes up to the foot, with a margin", { top: 600, height: 100 }, 1184],
    ["a box cut by the foot comes up by the part cut off", { top: 500, height: 100 }, 1084],
    ["a box taller than the area comes up to its top", { top: 600, height: 2000 }, 1544],
    ["a box above the area comes down, with a margin", { top: 0, height: 40 }, 928],
  ])("%s", (_name, box, scrollTop) => {
    expect(revealScrollTop(view, box)).toBe(scrollTop);
  });

  it("never asks for a scroll position above the top", () => {
    expect(revealScrollTop({ ...view, scrollTop: 10 }, { top: 20, height: 40 })).toBe(0);
  });
});
