import { useState } from "react";
import { countNoun } from "../../shared";
import { ChartTooltip } from "./ChartTooltip";
import type { TooltipState } from "./ChartTooltip";
import { heatCellLabel, heatColor, heatLevel, hourLabel, WEEKDAY_ROWS, WEEKDAYS } from "./stats-math";

const HOURS = Array.from({ length: 24 }, (_, h) => h);

/** Plays by weekday (rows, Monday first) and hour (columns). */
export function ListeningHeatmap({ grid }: { grid: number[][] }) {
  const [tip, setTip] = useState<TooltipState | null>(null);
  const cell = (day: number, hour: number) => grid[day]?.[hour] ?? 0;
  const max = grid.reduce((m, row) => Math.max(m, ...(row ?? [0])), 0);
  const show = (day: number, hour: number, el: Element) => {
    const r = el.getBoundingClientRect();
    setTip({ x: r.left + r.width / 2, y: r.top, value: String(cell(day, hour)), label: heatCellLabel(day, hour) });
  };
  return (
    <div>
      <div className="grid gap-[3px]" style={{ gridTemplateColumns: "2.5rem repeat(24, minmax(0, 1fr))" }} data-heatmap="">
        <span />
        {HOURS.map((h) => (
          <span key={h} className="text-[10px] text-dim">
            {h % 6 === 0 ? hourLabel(h) : ""}
          </span>
        ))}
        {WEEKDAY_ROWS.map((day) => (
          <div key={day} className="contents">
            <span className="text-xs text-muted">{WEEKDAYS[day]}</span>
            {HOURS.map((h) => (
              <span
                key={h}
                tabIndex={0}
                role="img"
                aria-label={`${WEEKDAYS[day]} ${hourLabel(h)}: ${countNoun(cell(day, h), "play")}`}
                data-level={heatLevel(cell(day, h), max)}
                className="aspect-square rounded-[3px]"
                style={{ background: heatColor(heatLevel(cell(day, h), max)) }}
                onMouseEnter={(e) => show(day, h, e.currentTarget)}
                onFocus={(e) => show(day, h, e.currentTarget)}
                onMouseLeave={() => setTip(null)}
                onBlur={() => setTip(null)}
              />
            ))}
          </div>
        ))}
      </div>
      <div className="mt-3 flex items-center justify-end gap-1 text-xs text-dim">
        Fewer
        {[-1, 0, 1, 2, 3, 4].map((l) => (
          <span key={l} className="h-3 w-3 rounded-[3px]" style={{ background: heatColor(l) }} />
        ))}
        More
      </div>
      <details className="mt-3 text-sm">
        <summary className="cursor-pointer text-muted">Show as table</summary>
        <div className="mt-2 max-h-64 overflow-auto">
          <table className="text-xs tabular-nums">
            <thead>
              <tr>
                <th className="pr-2 text-left">Day</th>
                {HOURS.map((h) => (
                  <th key={h} className="px-1">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {WEEKDAY_ROWS.map((day) => (
                <tr key={day}>
                  <th className="pr-2 text-left font-normal">{WEEKDAYS[day]}</th>
                  {HOURS.map((h) => (
                    <td key={h} className="px-1 text-center">
                      {cell(day, h) > 0 ? cell(day, h) : ""}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </details>
      <ChartTooltip tip={tip} />
    </div>
  );
}
