// The spectrum's numbers: which analyser bins feed each bar, how the bars rise
// and fall from frame to frame, and where they are drawn.

export const BAR_COUNT = 48;
const LOW_HZ = 40;
const RANGE = 400; // 40 Hz * 400 = 16 kHz
const ACTIVE = 0.004;

/** Each bar's analyser bins as [first, end) for a bin width of sampleRate / fftSize. */
export function barBins(sampleRate: number, fftSize: number): Array<[number, number]> {
  const width = sampleRate / fftSize;
  const bins: Array<[number, number]> = [];
  for (let i = 0; i < BAR_COUNT; i++) {
    const low = LOW_HZ * RANGE ** (i / BAR_COUNT);
    const high = LOW_HZ * RANGE ** ((i + 1) / BAR_COUNT);
    const first = Math.max(1, Math.floor(low / width));
    bins.push([first, Math.max(first + 1, Math.ceil(high / width))]);
  }
  return bins;
}

export interface BarState {
  values: Float32Array;
  peaks: Float32Array;
}

export function newBars(): BarState {
  return { values: new Float32Array(BAR_COUNT), peaks: new Float32Array(BAR_COUNT) };
}

/**
 * One frame: with frequency data the bars jump up to a louder level at once and
 * ease towards a quieter one; without (paused, no analyser, reduced motion)
 * they fall. Peaks sink slowly. Returns whether anything is still moving.
 */
export function stepBars(state: BarState, data: Uint8Array | null, bins: ReadonlyArray<[number, number]>): boolean {
  const { values, peaks } = state;
  let active = false;
  for (let i = 0; i < BAR_COUNT; i++) {
    if (data) {
      const [first, end] = bins[i];
      let largest = 0;
      for (let b = first; b < end && b < data.length; b++) if (data[b] > largest) largest = data[b];
      const level = Math.min(1, (largest / 255) * (0.85 + (0.35 * i) / BAR_COUNT));
      values[i] = level > values[i] ? level : values[i] * 0.85 + level * 0.15;
    } else {
      values[i] *= 0.88;
    }
    peaks[i] = Math.max(values[i], peaks[i] - 0.012);
    if (values[i] > ACTIVE || peaks[i] > ACTIVE) active = true;
  }
  return active;
}

export interface BarBox {
  x: number;
  width: number;
  /** Top of the bar; it reaches down to the baseline. */
  top: number;
  height: number;
  /** Top of the peak cap, or null when the peak is too low to show. */
  capTop: number | null;
}

/** Where bar i is drawn on a canvas of `width` x `height` pixels. */
export function barBox(i: number, value: number, peak: number, width: number, height: number): BarBox {
  const baseline = height * 0.78;
  const slot = width / BAR_COUNT;
  const w = slot * 0.72;
  const h = Math.max(Math.max(2, height * 0.02), value * baseline * 0.96);
  return {
    x: i * slot + (slot - w) / 2,
    width: w,
    top: baseline - h,
    height: h,
    capTop: peak > 0.02 ? baseline - peak * baseline * 0.96 - 4 : null,
  };
}
