import { useContext, useLayoutEffect, useRef, useState } from "react";
import type { RefObject } from "react";
import { ScrollContext } from "../hooks/scroll-context";
import { isFastStep, visibleRange } from "./visible-range";

/** How long after the last fast step the list counts as settled again. */
export const SETTLE_MS = 150;

export interface RangeOptions {
  /** Told the range each time it is measured anew. */
  onRange?: (start: number, end: number) => void;
  /** Rows drawn beyond the view on each side while not scrolling fast. */
  overscan?: number;
  /**
   * The row to show a third of the way down the view when the list first
   * appears; the list opens there directly, which is not a scroll step.
   */
  openAt?: number;
}

/**
 * The rows of a list body to draw, measured against the main scroll area after
 * layout, on every scroll and on every size change, and whether the area is
 * scrolling fast (a step of half a view or more, until it has settled for
 * SETTLE_MS). While fast, only the rows in view are drawn: rows beyond them
 * would be gone before the next frame. The range is stored only when it
 * changes, so scrolling within the same rows does not re-render.
 */
export function useVisibleRange(
  body: RefObject<HTMLElement | null>,
  count: number,
  rowHeight: number,
  initialRows: number,
  { onRange, overscan, openAt }: RangeOptions = {},
): [number, number, boolean] {
  const scroller = useContext(ScrollContext);
  const [range, setRange] = useState<[number, number]>(() => [0, scroller ? Math.min(count, initialRows) : count]);
  const [fast, setFast] = useState(false);
  const current = useRef(range);
  const onRangeRef = useRef(onRange);
  onRangeRef.current = onRange;
  const opening = useRef(openAt);

  useLayoutEffect(() => {
    if (!scroller) {
      const all: [number, number] = [0, count];
      if (current.current[0] !== 0 || current.current[1] !== count) {
        current.current = all;
        setRange(all);
      }
      onRangeRef.current?.(0, count);
      return;
    }
    let first = true;
    // The body's top edge inside the scroll area's content.
    const bodyTop = (el: HTMLElement) => el.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    if (opening.current !== undefined && body.current) {
      scroller.scrollTop = Math.max(0, bodyTop(body.current) + opening.current * rowHeight - scroller.clientHeight / 3);
      opening.current = undefined;
    }
    let lastTop = scroller.scrollTop;
    let moving = false;
    let settle: ReturnType<typeof setTimeout> | undefined;
    const measure = () => {
      const el = body.current;
      if (!el) return;
      const scrollTop = scroller.scrollTop;
      const viewHeight = scroller.clientHeight;
      if (isFastStep(scrollTop - lastTop, viewHeight)) {
        clearTimeout(settle);
        settle = setTimeout(() => {
          moving = false;
          setFast(false);
          measure();
        }, SETTLE_MS);
        if (!moving) setFast(true);
        moving = true;
      }
      lastTop = scrollTop;
      const next = visibleRange({ top: bodyTop(el), scrollTop, viewHeight, count, rowHeight, overscan: moving ? 0 : overscan });
      const [s, e] = current.current;
      if (first || s !== next[0] || e !== next[1]) {
        first = false;
        if (s !== next[0] || e !== next[1]) {
          current.current = next;
          setRange(next);
        }
        onRangeRef.current?.(next[0], next[1]);
      }
    };
    measure();
    scroller.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(measure) : null;
    observer?.observe(scroller);
    return () => {
      clearTimeout(settle);
      if (moving) setFast(false);
      scroller.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, [scroller, count, rowHeight, overscan, body]);

  return [range[0], range[1], fast];
}
