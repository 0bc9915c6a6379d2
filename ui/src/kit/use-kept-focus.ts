// A modal layer's hold on the keyboard focus: it takes the focus when shown
// (unless something inside already took it), keeps Tab and Shift+Tab inside
// itself, and gives the focus back to what had it when it closes.
import { useEffect, useLayoutEffect, useState } from "react";
import type { RefObject } from "react";
import { rememberFocus } from "./focus-return";
import { tabStep, tabStops } from "./tab-cycle";

// The layers now shown, newest last: only the newest keeps the Tab key.
const shown: object[] = [];

export function useKeptFocus(layer: RefObject<HTMLElement | null>): void {
  // Noted while drawing, before a field inside takes the focus as it is shown.
  const [giveBack] = useState(rememberFocus);

  useLayoutEffect(() => {
    const root = layer.current;
    if (!root) return;
    const token = {};
    shown.push(token);
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Tab" || e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || shown.at(-1) !== token) return;
      const stops = tabStops(root);
      const now = document.activeElement;
      const step = tabStep(stops.length, stops.findIndex((el) => el === now), e.shiftKey);
      if (step.kind === "pass") return;
      e.preventDefault();
      if (step.kind === "focus") stops[step.index].focus();
      else root.focus();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      shown.splice(shown.indexOf(token), 1);
      // The focus goes back once the layer has left the page (not when React
      // only tries its effects again with the layer still there).
      queueMicrotask(() => {
        if (!root.isConnected) giveBack((el) => root.contains(el));
      });
    };
  }, [layer, giveBack]);

  // After the effects inside, which may have focused a field of their own.
  useEffect(() => {
    const root = layer.current;
    if (root && !root.contains(document.activeElement)) root.focus({ preventScroll: true });
  }, [layer]);
}
