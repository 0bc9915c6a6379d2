import { describe, expect, it } from "vitest";
import { toastSide, toastStackRect } from "../../src/app/toast-place";

const view = { width: 960, height: 620 };
// Three error toasts, one line each.
const stack = { width: 296, height: 146 };
const box = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom });

describe("where the toasts stand", () => {
  it("at the bottom the stack sits above the player bar, at the top under the top bar", () => {
    expect(toastStackRect("bottom", stack, view)).toEqual(box(648, 370, 944, 516));
    expect(toastStackRect("top", stack, view)).toEqual(box(648, 64, 944, 210));
  });

  it.each([
    ["with no form in use, at the bottom", null, "bottom"],
    ["a form clear of the stack keeps it at the bottom", box(272, 420, 560, 520), "bottom"],
    ["the address form under the stack sends it to the top", box(293, 480, 741, 532), "top"],
    ["a form under both places keeps it at the bottom", box(272, 60, 940, 520), "bottom"],
    ["a tall form covered less at the top sends it there", box(600, 150, 940, 520), "top"],
  ] as const)("%s", (_name, inUse, side) => {
    expect(toastSide(stack, inUse, view)).toBe(side);
  });

  it("an empty stack stays at the bottom", () => {
    expect(toastSide({ width: 0, height: 0 }, box(0, 0, 960, 620), view)).toBe("bottom");
  });
});
