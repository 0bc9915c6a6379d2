import type { ButtonHTMLAttributes } from "react";
import { cx } from "../cx";

export interface IconButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  active?: boolean;
  label: string;
}

export function IconButton({ active, label, className, children, type = "button", ...rest }: IconButtonProps) {
  return (
    <button
      type={type}
      title={label}
      aria-label={label}
      className={cx(
        "inline-flex h-8 w-8 items-center justify-center rounded-full transition-colors",
        "disabled:opacity-30 focus-visible:outline-2 focus-visible:outline-amber",
        active ? "text-amber" : "text-muted hover:text-cream",
        className,
      )}
      {...rest}
    >
      {children}
    </button>
  );
}
