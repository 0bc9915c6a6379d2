// Where the toast stack stands: at the bottom right above the player bar, or,
// when there it would cover the form being filled in and at the top right
// (under the top bar) it would not, at the top right.

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type ToastSide = "bottom" | "top";

/** The stack's distance from the window's right edge, from its bottom edge (above the player bar) and from its top (under the top bar). */
export const TOAST_INSET = { right: 16, bottom: 104, top: 64 };

/** The stack's box on a side, for its size and the window's. */
export function toastStackRect(side: ToastSide, size: { width: number; height: number }, view: { width: number; height: number }): Rect {
  const right = view.width - TOAST_INSET.right;
  const top = side === "bottom" ? view.height - TOAST_INSET.bottom - size.height : TOAST_INSET.top;
  return { left: right - size.width, top, right, bottom: top + size.height };
}

function overlap(a: Rect, b: Rect): number {
  const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
  const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

/** The side for a stack of `size`, given the box of the form in use (null: none). */
export function toastSide(size: { width: number; height: number }, inUse: Rect | null, view: { width: number; height: number }): ToastSide {
  if (!inUse || size.width === 0 || size.height === 0) return "bottom";
  const atBottom = overlap(toastStackRect("bottom", size, view), inUse);
  if (atBottom === 0) return "bottom";
  return overlap(toastStackRect("top", size, view), inUse) < atBottom ? "top" : "bottom";
}
