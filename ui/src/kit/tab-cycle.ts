// Tab and Shift+Tab inside a layer that keeps the focus (a dialog): past the
// last stop the focus goes round to the first, before the first to the last,
// and from outside the layer to its first (or last) stop.

export type TabStep =
  /** Focus the stop at `index`. */
  | { kind: "focus"; index: number }
  /** Nothing in the layer takes the focus: the key does nothing. */
  | { kind: "stay" }
  /** The browser's own move stays inside the layer: let it happen. */
  | { kind: "pass" };

/** The step for Tab (or Shift+Tab, `backwards`) from stop `at` (-1: not on a stop) of `count` stops. */
export function tabStep(count: number, at: number, backwards: boolean): TabStep {
  if (count === 0) return { kind: "stay" };
  if (at < 0 || at >= count) return { kind: "focus", index: backwards ? count - 1 : 0 };
  if (!backwards && at === count - 1) return { kind: "focus", index: 0 };
  if (backwards && at === 0) return { kind: "focus", index: count - 1 };
  return { kind: "pass" };
}

const FOCUSABLE = "a[href], button, input, select, textarea, summary, iframe, [tabindex], [contenteditable]:not([contenteditable='false'])";

/** The elements inside `root` that Tab stops at, in page order. */
export function tabStops(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) =>
      el.tabIndex >= 0 &&
      !el.matches(":disabled") &&
      !(el instanceof HTMLInputElement && el.type === "hidden") &&
      el.closest("[hidden], [inert]") === null &&
      (typeof el.checkVisibility !== "function" || el.checkVisibility({ checkVisibilityCSS: true, visibilityProperty: true })),
  );
}
