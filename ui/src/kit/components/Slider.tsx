import { useRef, useState } from "react";
import type { PointerEvent } from "react";
import { cx } from "../cx";

export interface SliderProps {
  value: number;
  max: number;
  onChange?: (value: number) => void;
  onCommit?: (value: number) => void;
  label: string;
  className?: string;
  /** A setting's slider shows its thumb always, so the value can be seen at rest; seek and volume only while hovered or dragged. */
  thumb?: "always" | "hover";
}

/** The value under a pointer at screen x over a bar: clamp(x - left, 0, width) / width * max. */
export function sliderValueAt(x: number, left: number, width: number, max: number): number {
  if (width <= 0) return 0;
  return (Math.min(Math.max(x - left, 0), width) / width) * max;
}

/** A horizontal bar for seeking and volumes; dragging shows the pointer's value until release. */
export function Slider({ value, max, onChange, onCommit, label, className, thumb = "hover" }: SliderProps) {
  const bar = useRef<HTMLDivElement>(null);
  const [drag, setDrag] = useState<number | null>(null);
  const usable = max > 0;
  const shown = drag ?? value;
  const percent = usable ? Math.min(Math.max((shown / max) * 100, 0), 100) : 0;

  const valueAt = (e: PointerEvent) => {
    const rect = bar.current!.getBoundingClientRect();
    return sliderValueAt(e.clientX, rect.left, rect.width, max);
  };

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (!usable) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const v = valueAt(e);
    setDrag(v);
    onChange?.(v);
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    if (drag === null || !usable) return;
    const v = valueAt(e);
    setDrag(v);
    onChange?.(v);
  };
  const onPointerUp = (e: PointerEvent<HTMLDivElement>) => {
    if (drag === null || !usable) return;
    const v = valueAt(e);
    setDrag(null);
    onCommit?.(v);
  };

  return (
    <div
      ref={bar}
      role="slider"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={max}
      aria-valuenow={Math.round(shown)}
      className={cx(
        "group relative flex h-4 items-center",
        usable ? "" : "pointer-events-none opacity-50",
        className,
      )}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
    >
      <div className="relative h-1 w-full rounded-full bg-line">
        <div className="absolute inset-y-0 left-0 rounded-full bg-cream group-hover:bg-amber" style={{ width: `${percent}%` }} />
      </div>
      <div
        className={cx(
          "absolute top-1/2 h-3 w-3 -translate-x-1/2 -translate-y-1/2 rounded-full bg-cream shadow",
          drag !== null || thumb === "always" ? "opacity-100" : "opacity-0 group-hover:opacity-100",
        )}
        style={{ left: `${percent}%` }}
      />
    </div>
  );
}
