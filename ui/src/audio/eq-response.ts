// The equalizer's frequency response, measured on a chain of its own.
import { makeEqChain, setEqGains } from "./eq-chain";
import type { EqChain } from "./eq-chain";
import { bandGains, bassBoostDb } from "./sound-math";
import type { EqSettings } from "./sound-math";

let chain: { ctx: OfflineAudioContext; eq: EqChain } | null = null;

/** The response in dB at each frequency. */
export function eqResponse(s: EqSettings, frequencies: number[]): number[] {
  if (!chain) {
    const ctx = new OfflineAudioContext(1, 128, 44100);
    chain = { ctx, eq: makeEqChain(ctx) };
  }
  const { ctx, eq } = chain;
  setEqGains(eq, ctx, bandGains(s), bassBoostDb(s), true);
  const freqs = new Float32Array(frequencies);
  const total = new Float32Array(frequencies.length).fill(1);
  const mag = new Float32Array(frequencies.length);
  const phase = new Float32Array(frequencies.length);
  for (const f of [...eq.filters, eq.bass]) {
    f.getFrequencyResponse(freqs, mag, phase);
    for (let i = 0; i < total.length; i++) total[i] *= mag[i];
  }
  return Array.from(total, (m) => 20 * Math.log10(m));
}
