import { createPortal } from "react-dom";

export interface TooltipState {
  x: number;
  y: number;
  value: string;
  label: string;
}

/** The chart's tooltip, fixed to the window, centred on x and 10 px above y. */
export function ChartTooltip({ tip }: { tip: TooltipState | null }) {
  if (!tip) return null;
  return createPortal(
    <div
      role="tooltip"
      className="pointer-events-none fixed z-50 -translate-x-1/2 -translate-y-full rounded-lg border border-line bg-ink px-3 py-1.5 text-center shadow-xl"
      style={{ left: tip.x, top: tip.y - 10 }}
    >
      <div className="text-sm font-bold text-cream">{tip.value}</div>
      <div className="text-xs text-muted">{tip.label}</div>
    </div>,
    document.body,
  );
}
