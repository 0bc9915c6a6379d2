import { useLayoutEffect, useRef, useState } from "react";
import { countNoun, formatMinutes } from "../../shared";
import { ChartTooltip } from "./ChartTooltip";
import type { TooltipState } from "./ChartTooltip";
import { axisTicks, axisTop, AXIS_WIDTH, BAR_AREA, bucketLabel, CHART_HEIGHT, chartLayout, PLOT_BOTTOM } from "./stats-math";
import type { Bucket } from "./stats-math";
import type { TimelinePoint } from "../../shared";
export type { TimelinePoint };

const compact = new Intl.NumberFormat(undefined, { notation: "compact", maximumFractionDigits: 1 });

/** Plays per day or month as bars against a ticked axis. */
export function TimelineChart({ buckets, bucket }: { buckets: TimelinePoint[]; bucket: Bucket }) {
  const box = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  const [hover, setHover] = useState<number | null>(null);
  const [tip, setTip] = useState<TooltipState | null>(null);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    setWidth(el.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const ticks = axisTicks(buckets.reduce((m, b) => Math.max(m, b.plays), 0));
  const top = axisTop(ticks);
  const y = (v: number) => PLOT_BOTTOM - (v / top) * BAR_AREA;
  const { slot, bar, labelEvery } = chartLayout(width, buckets.length);

  const show = (i: number, target: Element) => {
    const b = buckets[i];
    const r = target.getBoundingClientRect();
    // The hit area starts at the chart's top, so the bar's top is y(plays) below it.
    const barTop = r.top + y(b.plays);
    setHover(i);
    setTip({
      x: r.left + r.width / 2,
      y: b.plays > 0 ? barTop : r.bottom,
      value: String(b.plays),
      label: `${bucketLabel(b.label, true)} · ${b.seconds > 0 ? formatMinutes(b.seconds) : "nothing played"}`,
    });
  };
  const hide = () => {
    setHover(null);
    setTip(null);
  };

  return (
    <div ref={box} className="w-full">
      {width > 0 ? (
        <svg width={width} height={CHART_HEIGHT} role="img" aria-label={`Plays per ${bucket}`} overflow="visible">
          {ticks.map((t) => (
            <g key={t}>
              <line x1={AXIS_WIDTH} x2={width} y1={y(t)} y2={y(t)} stroke="var(--color-line)" />
              <text x={28} y={y(t) + 4} textAnchor="end" fontSize={11} fill="var(--color-dim)">
                {compact.format(t)}
              </text>
            </g>
          ))}
          {buckets.map((b, i) => {
            const x = AXIS_WIDTH + i * slot;
            const h = PLOT_BOTTOM - y(b.plays);
            const r = Math.max(0, Math.min(4, bar / 2, h));
            const bx = x + (slot - bar) / 2;
            const by = y(b.plays);
            return (
              <g key={b.label}>
                {b.plays > 0 ? (
                  <path
                    d={`M${bx},${PLOT_BOTTOM}V${by + r}Q${bx},${by} ${bx + r},${by}H${bx + bar - r}Q${bx + bar},${by} ${bx + bar},${by + r}V${PLOT_BOTTOM}Z`}
                    fill="var(--color-amber)"
                    opacity={hover !== null && hover !== i ? 0.55 : 1}
                  />
                ) : null}
                {i % labelEvery === 0 ? (
                  <text x={x + slot / 2} y={194} textAnchor="middle" fontSize={11} fill="var(--color-dim)">
                    {bucketLabel(b.label, false)}
                  </text>
                ) : null}
                <rect
                  x={x}
                  y={0}
                  width={slot}
                  height={PLOT_BOTTOM}
                  fill="transparent"
                  tabIndex={0}
                  role="img"
                  aria-label={`${bucketLabel(b.label, true)}: ${countNoun(b.plays, "play")}`}
                  onMouseEnter={(e) => show(i, e.currentTarget)}
                  onFocus={(e) => show(i, e.currentTarget)}
                  onMouseLeave={hide}
                  onBlur={hide}
                />
              </g>
            );
          })}
        </svg>
      ) : null}
      <ChartTooltip tip={tip} />
    </div>
  );
}
