import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { TriangleAlert } from "lucide-react";
import { cx } from "../shared";
import { useAppStore } from "../stores/app-store";
import { toastSide } from "./toast-place";
import type { Rect, ToastSide } from "./toast-place";

/**
 * The box of the form being filled in: the form around the focused element (or
 * around the one focused last, when a control lost the focus by being
 * disabled), or a field outside any form. Null when none is in use.
 */
function formInUse(lastFocus: Element | null): Rect | null {
  const active = document.activeElement;
  const el = active && active !== document.body ? active : lastFocus;
  if (!el?.isConnected) return null;
  const area = el.closest("form") ?? (el.matches("input, textarea, select") ? el : null);
  return area ? area.getBoundingClientRect() : null;
}

export function ToastHost() {
  const toasts = useAppStore((s) => s.toasts);
  const stack = useRef<HTMLDivElement>(null);
  const lastFocus = useRef<Element | null>(null);
  const [side, setSide] = useState<ToastSide>("bottom");
  const shown = toasts.length > 0;

  const place = useCallback(() => {
    const el = stack.current;
    const inUse = formInUse(lastFocus.current);
    // Nothing to keep clear: no need to measure.
    if (!el || !inUse) return setSide("bottom");
    const size = { width: el.offsetWidth, height: el.offsetHeight };
    setSide(toastSide(size, inUse, { width: window.innerWidth, height: window.innerHeight }));
  }, []);

  useEffect(() => {
    const onFocus = (e: FocusEvent) => {
      lastFocus.current = e.target instanceof Element ? e.target : null;
    };
    document.addEventListener("focusin", onFocus);
    return () => document.removeEventListener("focusin", onFocus);
  }, []);

  // Placed again before each paint that changes the stack, and while it is
  // shown, whenever the focus or the window's size changes.
  useLayoutEffect(place, [toasts, place]);
  useEffect(() => {
    if (!shown) return;
    document.addEventListener("focusin", place);
    document.addEventListener("focusout", place);
    window.addEventListener("resize", place);
    return () => {
      document.removeEventListener("focusin", place);
      document.removeEventListener("focusout", place);
      window.removeEventListener("resize", place);
    };
  }, [shown, place]);

  return (
    <div
      ref={stack}
      className={cx(
        "pointer-events-none fixed right-4 z-[80] flex flex-col items-end gap-2",
        side === "bottom" ? "bottom-[104px]" : "top-16",
      )}
      aria-live="polite"
      role="status"
      data-toast-side={side}
    >
      {toasts.map((t) => (
        <div
          key={t.id}
          data-toast={t.kind}
          className={cx(
            "toast-in pointer-events-auto flex max-w-[24rem] items-start gap-2 rounded-xl border px-4 py-2.5 text-sm shadow-xl",
            t.kind === "error" ? "border-tape/40 bg-[#3a1715] text-cream" : "border-line bg-raised text-cream",
          )}
        >
          {t.kind === "error" ? <TriangleAlert size={16} className="mt-0.5 shrink-0 text-tape" /> : null}
          <span className="min-w-0 break-words">{t.text}</span>
        </div>
      ))}
    </div>
  );
}
