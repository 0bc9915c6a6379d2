import type { ButtonHTMLAttributes } from "react";
import { cx } from "../cx";

export type ButtonVariant = "primary" | "outline" | "ghost" | "danger";

const VARIANTS: Record<ButtonVariant, string> = {
  primary: "bg-amber text-ink hover:bg-[#f3b558]",
  outline: "border border-line text-cream hover:bg-raised",
  ghost: "text-muted hover:bg-raised hover:text-cream",
  danger: "border border-tape/50 text-tape hover:bg-tape/10",
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
}

export function Button({ variant = "outline", className, children, type = "button", ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      className={cx(
        "inline-flex h-9 items-center gap-2 rounded-full px-4 text-sm font-medium transition-colors",
        "disabled:pointer-events-none disabled:opacity-40",
        "focus-visible:outline-2 focus-visible:outline-amber",
        VARIANTS[variant] ?? VARIANTS.outline,
        className,
      )}
      {...rest}
    >
      {children}
    </button>
  );
}
