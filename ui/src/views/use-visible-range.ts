import { useContext, useLayoutEffect, useRef, useState } from "react";
import type { RefObject } from "react";
import { ScrollContext } from "../hooks/scroll-context";
import { visibleRange } from "./visible-range";

/**
 * The rows of a list body to draw, measured against the main scroll area after
 * layout, on every scroll and on every size change. The range is stored only
 * when it changes, so scrolling within the same rows does not re-render.
 */
export function useVisibleRange(
  body: RefObject<HTMLElement | null>,
  count: number,
  rowHeight: number,
  initialRows: number,
  onRange?: (start: number, end: number) => void,
  overscan?: number,
): [number, number] {
  const scroller = useContext(ScrollContext);
  const [range, setRange] = useState<[number, number]>(() => [0, scroller ? Math.min(count, initialRows) : count]);
  const current = useRef(range);
  const onRangeRef = useRef(onRange);
  onRangeRef.current = onRange;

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
    const measure = () => {
      const el = body.current;
      if (!el) return;
      const top = el.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
      const next = visibleRange({ top, scrollTop: scroller.scrollTop, viewHeight: scroller.clientHeight, count, rowHeight, overscan });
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
      scroller.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, [scroller, count, rowHeight, overscan, body]);

  return range;
}
