import { describe, expect, it } from "vitest";
import { tabStep } from "../../src/kit/tab-cycle";

describe("Tab inside a layer that keeps the focus", () => {
  it.each([
    ["Tab from the last stop goes round to the first", 3, 2, false, { kind: "focus", index: 0 }],
    ["Shift+Tab from the first stop goes round to the last", 3, 0, true, { kind: "focus", index: 2 }],
    ["Tab between stops is the browser's own move", 3, 0, false, { kind: "pass" }],
    ["Shift+Tab between stops is the browser's own move", 3, 2, true, { kind: "pass" }],
    ["Tab from outside the stops goes to the first", 3, -1, false, { kind: "focus", index: 0 }],
    ["Shift+Tab from outside the stops goes to the last", 3, -1, true, { kind: "focus", index: 2 }],
    ["one stop keeps the focus on Tab", 1, 0, false, { kind: "focus", index: 0 }],
    ["one stop keeps the focus on Shift+Tab", 1, 0, true, { kind: "focus", index: 0 }],
    ["no stops: the key does nothing", 0, -1, false, { kind: "stay" }],
  ] as const)("%s", (_name, count, at, backwards, step) => {
    expect(tabStep(count, at, backwards)).toEqual(step);
  });
});
