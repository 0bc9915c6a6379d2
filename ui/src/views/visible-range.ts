// Which rows of a long list to draw: those in view plus 10 on each side, and
// whether a scroll step is too fast for rows beyond the view to be of use.

export const ROW_HEIGHT = 44;
export const OVERSCAN = 10;
/** Rows fetched for the first page of a list before it is measured. */
export const INITIAL_ROWS = 60;

/**
 * Rows drawn before the list's first measurement (which comes before the first
 * frame): as many as the window could show, since rows beyond them are dropped
 * unseen once measured.
 */
export function initialRows(): number {
  const height = typeof window === "undefined" ? 0 : window.innerHeight;
  return height > 0 ? Math.min(INITIAL_ROWS, Math.ceil(height / ROW_HEIGHT) + 1) : INITIAL_ROWS;
}

export interface RangeInput {
  /** The list body's top edge inside the scroll area's content. */
  top: number;
  scrollTop: number;
  viewHeight: number;
  count: number;
  rowHeight?: number;
  overscan?: number;
}

export function visibleRange({ top, scrollTop, viewHeight, count, rowHeight = ROW_HEIGHT, overscan = OVERSCAN }: RangeInput): [number, number] {
  const r = scrollTop - top;
  const start = Math.max(0, Math.floor(r / rowHeight) - overscan);
  const end = Math.min(count, Math.ceil((r + viewHeight) / rowHeight) + overscan);
  return [Math.min(start, Math.max(0, end)), Math.max(0, end)];
}

/**
 * Whether one scroll step of `step` px moves the view so far (half of it or
 * more) that rows drawn beyond the view would be gone before the next frame.
 */
export function isFastStep(step: number, viewHeight: number): boolean {
  return viewHeight > 0 && Math.abs(step) * 2 >= viewHeight;
}
