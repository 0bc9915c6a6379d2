// The Sound page's numbers: value texts, the band sliders' steps and the
// response curve's points.

/** "+3", "-1.5", "0": a sign before positive values, one decimal only when there is a fraction. */
export function bandText(value: number): string {
  const text = Number.isInteger(value) ? String(value) : value.toFixed(1);
  return value > 0 ? `+${text}` : text;
}

/** "32", "500", "1k", "16k". */
export function freqText(hz: number): string {
  return hz >= 1000 ? `${hz / 1000}k` : String(hz);
}

/** "+1.0 dB", "-3.0 dB", "0.0 dB". */
export function surroundGainText(db: number): string {
  return `${db > 0 ? "+" : ""}${db.toFixed(1)} dB`;
}

export const BAND_MIN = -12;
export const BAND_MAX = 12;

const clampBand = (v: number) => Math.min(BAND_MAX, Math.max(BAND_MIN, v));
const toHalf = (v: number) => Math.round(v * 2) / 2 + 0; // + 0 turns -0 into 0

/** A band's value for a pointer at `y` over a slider from `top`, `height` high: to the nearest 0.5 dB. */
export function bandValueAt(y: number, top: number, height: number): number {
  if (height <= 0) return 0;
  const f = Math.min(1, Math.max(0, 1 - (y - top) / height));
  return toHalf(f * 24 - 12);
}

/** A band after an arrow key: 0.5 dB a press, 3 with Shift, within -12..+12. */
export function bandStep(value: number, up: boolean, shift: boolean): number {
  return clampBand(toHalf(value + (up ? 1 : -1) * (shift ? 3 : 0.5)));
}

export const CURVE_POINTS = 160;
export const CURVE_WIDTH = 600;
export const CURVE_HEIGHT = 140;

/** 160 frequencies from 20 Hz to 20 kHz, evenly spaced on a log scale. */
export function curveFrequencies(): number[] {
  return Array.from({ length: CURVE_POINTS }, (_, t) => 20 * 1000 ** (t / (CURVE_POINTS - 1)));
}

export function curveX(hz: number): number {
  return (Math.log(hz / 20) / Math.log(1000)) * CURVE_WIDTH;
}

export function curveY(db: number): number {
  const clamped = Math.min(18, Math.max(-18, Number.isFinite(db) ? db : 0));
  return 70 - (clamped / 18) * 64;
}

/** The polyline's points, "x,y" to one decimal, for a response in dB at each curve frequency. */
export function curvePoints(frequencies: readonly number[], dbs: readonly number[]): string {
  return frequencies.map((f, i) => `${curveX(f).toFixed(1)},${curveY(dbs[i]).toFixed(1)}`).join(" ");
}

/** The loudness line under the levelling chips, or null before an answer or with no songs. */
export function loudnessText(status: { measured: number; total: number } | null): string | null {
  if (!status) return null;
  const { measured, total } = status;
  if (total - measured > 0) {
    return `Measuring loudness in the background: ${measured.toLocaleString()} of ${total.toLocaleString()} songs done. Measured songs are levelled straight away.`;
  }
  return total > 0 ? `All ${total.toLocaleString()} songs measured.` : null;
}
