import { useEffect, useRef, useState } from "react";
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

const STAR_CELL = "inline-block text-center leading-none";

/**
 * A row's rating: drawn as five text stars (cheap while rows scroll by), the
 * interactive stars once the pointer or the focus comes to it.
 */
export function RowStarRating({ value, onChange, size = 12 }: StarRatingProps & { onChange: (stars: number) => void }) {
  const [live, setLive] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const focusOnLive = useRef(false);
  useEffect(() => {
    if (live && focusOnLive.current) {
      focusOnLive.current = false;
      box.current?.querySelector("button")?.focus();
    }
  }, [live]);
  if (live) {
    return (
      <div
        ref={box}
        className="inline-flex"
        onMouseLeave={() => {
          if (!box.current?.contains(document.activeElement)) setLive(false);
        }}
        onBlur={(e) => {
          if (!box.current?.contains(e.relatedTarget as Node | null) && !box.current?.matches(":hover")) setLive(false);
        }}
      >
        <StarRating value={value} onChange={onChange} size={size} />
      </div>
    );
  }
  const cell = { width: size + 2, fontSize: size + 1 };
  return (
    <div
      role="group"
      aria-label={starsName(value)}
      tabIndex={0}
      className="inline-flex items-center outline-none"
      onPointerEnter={() => setLive(true)}
      onFocus={() => {
        focusOnLive.current = true;
        setLive(true);
      }}
    >
      <span className={cx(STAR_CELL, "text-amber")} style={{ width: (size + 2) * value, fontSize: size + 1 }}>
        {"★".repeat(value)}
      </span>
      <span className={cx(STAR_CELL, "text-dim")} style={{ ...cell, width: (size + 2) * (5 - value) }}>
        {"☆".repeat(5 - value)}
      </span>
    </div>
  );
}
