// The listening statistics' arithmetic: periods, axis ticks, the chart's
// geometry, heat-map levels and date labels.

export type StatsPeriod = "month" | "year" | "all";
export type Bucket = "day" | "month";

export const STATS_PERIODS: readonly { value: StatsPeriod; label: string }[] = [
  { value: "month", label: "Last 30 days" },
  { value: "year", label: "Last 12 months" },
  { value: "all", label: "All time" },
];

export const STATS_PERIOD_KEY = "orvan.statsPeriod";

export function readPeriod(text: string): StatsPeriod {
  return STATS_PERIODS.some((p) => p.value === text) ? (text as StatsPeriod) : "month";
}

/** The empty state's title for a period. */
export function nothingPlayedTitle(period: StatsPeriod): string {
  const span = period === "all" ? "library yet" : STATS_PERIODS.find((p) => p.value === period)!.label.toLowerCase();
  return `Nothing played in the ${span}`;
}

/** Axis ticks from 0 in steps of 1, 2 or 5 times a power of ten (at least 1), reaching at least `max`. */
export function axisTicks(max: number): number[] {
  if (!(max > 0)) return [0];
  const quarter = max / 4;
  const power = Math.pow(10, Math.floor(Math.log10(quarter)));
  // Plays are whole numbers: a step below 1 would round into repeated ticks (0, 1, 1).
  const step = Math.max(1, [1, 2, 5, 10].map((m) => m * power).find((s) => s >= quarter) ?? 10 * power);
  const ticks: number[] = [];
  for (let i = 0; ; i++) {
    const t = i * step;
    if (t > max + step * 0.001) break;
    ticks.push(Math.round(t));
  }
  const last = ticks[ticks.length - 1];
  if (last < max) ticks.push(Math.round(last + step));
  return ticks;
}

/** The axis top: the last tick, or 1 when that is 0. */
export function axisTop(ticks: readonly number[]): number {
  const last = ticks[ticks.length - 1];
  return last > 0 ? last : 1;
}

export const CHART_HEIGHT = 200;
export const AXIS_WIDTH = 36;
export const PLOT_BOTTOM = 178;
export const BAR_AREA = 170;
export const BAR_MAX = 24;

/** Slot and bar widths for n buckets in a chart w wide, and which labels show (every k-th). */
export function chartLayout(width: number, buckets: number): { slot: number; bar: number; labelEvery: number } {
  const plot = Math.max(0, width - AXIS_WIDTH);
  const slot = buckets > 0 ? plot / buckets : 0;
  const bar = Math.max(1, Math.min(BAR_MAX, slot - 2));
  const labelEvery = Math.max(1, Math.ceil(56 / Math.max(slot, 1)));
  return { slot, bar, labelEvery };
}

export const HEAT_LEVELS = [0.16, 0.34, 0.55, 0.78, 1] as const;

/** A cell's colour level 0-4, or -1 for no plays. */
export function heatLevel(value: number, max: number): number {
  if (value <= 0 || max <= 0) return -1;
  return Math.min(4, Math.floor((value / max) * 5 - 1e-9));
}

export function heatColor(level: number): string {
  if (level < 0) return "var(--color-raised)";
  return `color-mix(in oklab, var(--color-amber) ${Math.round(HEAT_LEVELS[level] * 100)}%, var(--color-panel))`;
}

export const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;
/** Rows are drawn Monday first, Sunday last. */
export const WEEKDAY_ROWS = [1, 2, 3, 4, 5, 6, 0] as const;

/** "12am", "1am" … "11pm". */
export function hourLabel(hour: number): string {
  const h = hour % 12 === 0 ? 12 : hour % 12;
  return `${h}${hour < 12 ? "am" : "pm"}`;
}

/** A cell's tooltip label: "Mon · 11pm–12am". */
export function heatCellLabel(weekday: number, hour: number): string {
  return `${WEEKDAYS[weekday]} · ${hourLabel(hour)}–${hourLabel((hour + 1) % 24)}`;
}

/** A bucket label as a local date: "YYYY-MM" the month's first day, "YYYY-MM-DD" that day. */
export function bucketDate(label: string): Date {
  const [y, m, d] = label.split("-").map(Number);
  return new Date(y, (m || 1) - 1, label.length === 7 ? 1 : d || 1);
}

/** A bucket's label, short (under the chart) or long (tooltip, table). */
export function bucketLabel(label: string, long: boolean, locale?: string): string {
  const date = bucketDate(label);
  const month = label.length === 7;
  const options: Intl.DateTimeFormatOptions = month
    ? { month: long ? "long" : "short", year: "numeric" }
    : long
      ? { weekday: "short", day: "numeric", month: "short" }
      : { day: "numeric", month: "short" };
  return date.toLocaleDateString(locale, options);
}
