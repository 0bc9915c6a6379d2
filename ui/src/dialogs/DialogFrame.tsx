import { useEffect, useId, useRef } from "react";
import type { HTMLAttributes, ReactNode } from "react";
import { cx, IconButton, useKeptFocus, X } from "../shared";

export interface DialogFrameProps {
  title: string;
  wide?: boolean;
  onClose: () => void;
  children?: ReactNode;
}

/**
 * A modal panel over a dimmed window; Escape, a press outside and Close call
 * `onClose`. The panel fits the window: its heading stays, its body scrolls,
 * and a `DialogButtons` row stays in view at its foot. It holds the keyboard
 * focus while shown and gives it back when it closes.
 */
export function DialogFrame({ title, wide, onClose, children }: DialogFrameProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  useKeptFocus(panel);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={cx(
          "flex max-h-full w-full flex-col overflow-hidden rounded-2xl border border-line bg-panel shadow-2xl outline-none",
          wide ? "max-w-[42rem]" : "max-w-[28rem]",
        )}
      >
        <div className="flex shrink-0 items-center justify-between gap-4 px-6 pt-6 pb-4">
          <h2 id={titleId} className="truncate font-display text-lg font-semibold">
            {title}
          </h2>
          <IconButton label="Close" onClick={onClose}>
            <X size={16} />
          </IconButton>
        </div>
        {/* No padding at the foot (a sticky row keeps clear of a scroller's padding: the button row brings its own), and a field scrolled to by Tab stops above the button row. */}
        <div className="min-h-0 scroll-pb-24 overflow-y-auto px-6" data-dialog-body="">
          {children}
        </div>
      </div>
    </div>
  );
}

/**
 * A dialog's row of buttons, which every dialog ends with: at the end of its
 * body, and held at the panel's foot while the body scrolls.
 */
export function DialogButtons({ className, children, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div {...rest} className={cx("sticky bottom-0 flex justify-end gap-2 bg-panel pt-5 pb-6", className)} data-dialog-buttons="">
      {children}
    </div>
  );
}
