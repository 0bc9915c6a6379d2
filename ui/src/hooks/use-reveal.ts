// Bringing an answer the user asked for into view when it lands below the fold
// (or above it): the least scroll of the main scroll area that shows it with a
// small margin, or its top part when it is taller than the area.
import { useCallback, useContext } from "react";
import { ScrollContext } from "./scroll-context";

export interface RevealView {
  /** The scroll area's top edge in the window, its height and its scroll position. */
  top: number;
  height: number;
  scrollTop: number;
}

/** The space kept between a revealed box and the edge of the area. */
export const REVEAL_MARGIN = 16;

/** The scroll position that shows a box at window position `top` and `height`, or null when it is in view already. */
export function revealScrollTop(view: RevealView, box: { top: number; height: number }): number | null {
  const shown = Math.min(box.height + REVEAL_MARGIN, view.height);
  const below = box.top + shown - (view.top + view.height);
  if (below > 0) return view.scrollTop + below;
  const above = view.top - box.top;
  if (above > 0) return Math.max(0, view.scrollTop - above - REVEAL_MARGIN);
  return null;
}

/** A function that scrolls the main scroll area to show an element. */
export function useReveal(): (el: Element | null | undefined) => void {
  const scroller = useContext(ScrollContext);
  return useCallback(
    (el) => {
      if (!scroller || !el) return;
      const area = scroller.getBoundingClientRect();
      const box = el.getBoundingClientRect();
      const top = revealScrollTop({ top: area.top, height: scroller.clientHeight, scrollTop: scroller.scrollTop }, box);
      if (top !== null) scroller.scrollTo({ top });
    },
    [scroller],
  );
}
