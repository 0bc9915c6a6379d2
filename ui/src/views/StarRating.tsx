import { useState } from "react";
import { Star } from "lucide-react";
import { cx } from "../shared";

export interface StarRatingProps {
  value: number;
  onChange?: (stars: number) => void;
  size?: number;
  className?: string;
}

export function starsName(n: number): string {
  return n === 0 ? "Not rated" : `${n} ${n === 1 ? "star" : "stars"}`;
}

/** The stars a click on star n chooses: n, or 0 when n is the current value. */
export function starChoice(current: number, n: number): number {
  return n === current ? 0 : n;
}

/** Five stars; clicking the current rating clears it. Read-only without `onChange`. */
export function StarRating({ value, onChange, size = 14, className }: StarRatingProps) {
  const [hover, setHover] = useState(0);
  const shown = hover || value;
  return (
    <div
      role={onChange ? "group" : "img"}
      aria-label={starsName(value)}
      className={cx("inline-flex items-center", className)}
      onMouseLeave={() => setHover(0)}
    >
      {[1, 2, 3, 4, 5].map((n) => (
        <button
          key={n}
          type="button"
          aria-label={starsName(n)}
          disabled={!onChange}
          onMouseEnter={() => onChange && setHover(n)}
          onClick={(e) => {
            e.stopPropagation();
            onChange?.(starChoice(value, n));
          }}
          onDoubleClick={(e) => e.stopPropagation()}
          onPointerDown={(e) => e.stopPropagation()}
          className="p-[1px] disabled:cursor-default"
        >
          <Star size={size} className={n <= shown ? "fill-amber text-amber" : "text-dim"} />
        </button>
      ))}
    </div>
  );
}
