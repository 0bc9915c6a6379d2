import { useEffect, useId } from "react";
import type { ReactNode } from "react";
import { cx, IconButton, X } from "../shared";

export interface DialogFrameProps {
  title: string;
  wide?: boolean;
  onClose: () => void;
  children?: ReactNode;
}

/** A modal panel over a dimmed window; Escape, a press outside and Close call `onClose`. */
export function DialogFrame({ title, wide, onClose, children }: DialogFrameProps) {
  const titleId = useId();
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 backdrop-blur-sm"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className={cx(
          "max-h-[90vh] w-full overflow-auto rounded-2xl border border-line bg-panel p-6 shadow-2xl",
          wide ? "max-w-[42rem]" : "max-w-[28rem]",
        )}
      >
        <div className="mb-4 flex items-center justify-between gap-4">
          <h2 id={titleId} className="truncate font-display text-lg font-semibold">
            {title}
          </h2>
          <IconButton label="Close" onClick={onClose}>
            <X size={16} />
          </IconButton>
        </div>
        {children}
      </div>
    </div>
  );
}
