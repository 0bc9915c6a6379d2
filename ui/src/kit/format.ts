// Time and count formatters for the views.

const pad2 = (n: number) => String(n).padStart(2, "0");

/** "m:ss" below one hour, "h:mm:ss" from one hour; anything not a finite number is 0:00. */
export function formatTime(seconds: number): string {
  const value = Number.isFinite(seconds) ? seconds : 0;
  const t = Math.max(0, Math.floor(value));
  const h = Math.floor(t / 3600);
  const m = Math.floor((t % 3600) / 60);
  const s = t % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${m}:${pad2(s)}`;
}

/** "12 min" below an hour, else "1 hr 5 min"; minutes rounded, halves up. */
export function formatMinutes(seconds: number): string {
  const value = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const m = Math.round(value / 60);
  if (m < 60) return `${m} min`;
  return `${Math.floor(m / 60)} hr ${m % 60} min`;
}

/** "1 song", "0 songs", "1,234 plays": the count in the locale's grouping and the noun. */
export function countNoun(n: number, noun: string): string {
  return `${n.toLocaleString()} ${noun}${n === 1 ? "" : "s"}`;
}
