import { useRef, useState } from "react";
import type { KeyboardEvent, PointerEvent } from "react";
import { flushSync } from "react-dom";
import { cx } from "../../shared";
import { BAND_MAX, BAND_MIN, bandStep, bandText, bandValueAt } from "./sound-format";

export interface BandSliderProps {
  label: string;
  value: number;
  disabled?: boolean;
  onChange: (value: number) => void;
}

const HEIGHT = 160;

/**
 * A vertical equalizer slider over -12..+12 dB. A drag sets the value from the
 * pointer's height and is drawn in the same task, so the sound and the picture
 * change within one frame; a double click resets to 0; the arrow keys step.
 */
export function BandSlider({ label, value, disabled = false, onChange }: BandSliderProps) {
  const box = useRef<HTMLDivElement>(null);
  const [dragging, setDragging] = useState(false);

  const setFrom = (e: PointerEvent<HTMLDivElement>) => {
    const rect = box.current!.getBoundingClientRect();
    const next = bandValueAt(e.clientY, rect.top, rect.height);
    if (next !== value) flushSync(() => onChange(next));
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "ArrowUp" && e.key !== "ArrowDown") return;
    e.preventDefault();
    e.stopPropagation();
    onChange(bandStep(value, e.key === "ArrowUp", e.shiftKey));
  };

  const fraction = (value - BAND_MIN) / (BAND_MAX - BAND_MIN);
  const middle = 0.5;
  const barTop = Math.min(fraction, middle);
  const barHeight = Math.abs(fraction - middle);
  return (
    <div
      ref={box}
      role="slider"
      tabIndex={0}
      aria-label={label}
      aria-valuemin={BAND_MIN}
      aria-valuemax={BAND_MAX}
      aria-valuenow={value}
      aria-valuetext={`${bandText(value)} dB`}
      className="relative w-8 cursor-pointer touch-none rounded outline-none focus-visible:ring-2 focus-visible:ring-amber"
      style={{ height: HEIGHT }}
      onPointerDown={(e) => {
        e.currentTarget.setPointerCapture?.(e.pointerId);
        setDragging(true);
        setFrom(e);
      }}
      onPointerMove={(e) => {
        if (dragging) setFrom(e);
      }}
      onPointerUp={() => setDragging(false)}
      onPointerCancel={() => setDragging(false)}
      onDoubleClick={() => onChange(0)}
      onKeyDown={onKeyDown}
    >
      <div className="absolute inset-y-0 left-1/2 w-1 -translate-x-1/2 rounded-full bg-line" />
      <div className="absolute left-1/2 h-px w-3 -translate-x-1/2 bg-dim" style={{ top: "50%" }} />
      <div
        className={cx("absolute left-1/2 w-1 -translate-x-1/2 rounded-full", disabled ? "bg-dim" : "bg-amber")}
        style={{ bottom: `${barTop * 100}%`, height: `${barHeight * 100}%` }}
      />
      <div
        className={cx(
          "absolute left-1/2 h-3 w-6 rounded-sm shadow transition-transform",
          disabled ? "bg-muted" : "bg-cream",
        )}
        style={{ bottom: `calc(${fraction * 100}% - 6px)`, transform: `translateX(-50%) scale(${dragging ? 1.1 : 1})` }}
      />
    </div>
  );
}
