// The Sound page's small parts: cards, switches, chips and labelled sliders.
import type { ReactNode } from "react";
import { cx, Slider } from "../../shared";

export function SoundCard({ title, control, className, children }: { title: string; control?: ReactNode; className?: string; children?: ReactNode }) {
  return (
    <section aria-label={title} className={cx("rounded-2xl border border-line bg-panel p-5", className)}>
      <div className="mb-4 flex items-center justify-between gap-4">
        <h2 className="text-[11px] font-semibold tracking-[0.18em] text-muted uppercase">{title}</h2>
        {control}
      </div>
      {children}
    </section>
  );
}

export function Switch({ label, on, onToggle }: { label: string; on: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      onClick={onToggle}
      className={cx(
        "relative inline-flex h-5 w-9 shrink-0 items-center rounded-full transition-colors focus-visible:outline-2 focus-visible:outline-amber",
        on ? "bg-amber" : "bg-line",
      )}
    >
      <span className={cx("inline-block h-4 w-4 rounded-full bg-cream shadow transition-transform", on ? "translate-x-[18px]" : "translate-x-[2px]")} />
    </button>
  );
}

export function Chip({ active, onClick, children, className }: { active: boolean; onClick: () => void; children: ReactNode; className?: string }) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={cx(
        "inline-flex h-8 items-center gap-1.5 rounded-full border px-3 text-sm transition-colors focus-visible:outline-2 focus-visible:outline-amber",
        active ? "border-amber bg-amber/15 text-amber" : "border-line text-cream hover:bg-raised",
        className,
      )}
    >
      {children}
    </button>
  );
}

export function Hint({ children }: { children: ReactNode }) {
  return <p className="mt-3 text-xs leading-relaxed text-dim">{children}</p>;
}

export interface LabeledSliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  text: string;
  /** Rounds a value the pointer gives before it is set. */
  round?: (v: number) => number;
  onChange: (v: number) => void;
}

/** A label, the kit slider over min..max and the value's text. */
export function LabeledSlider({ label, value, min, max, text, round = Math.round, onChange }: LabeledSliderProps) {
  const set = (offset: number) => onChange(Math.min(max, Math.max(min, round(min + offset))));
  return (
    <div className="grid grid-cols-[8rem_minmax(0,1fr)_4.5rem] items-center gap-3 py-1 text-sm">
      <span className="text-muted">{label}</span>
      <Slider label={label} value={value - min} max={max - min} onChange={set} onCommit={set} thumb="always" />
      <span className="text-right text-xs text-cream tabular-nums">{text}</span>
    </div>
  );
}
