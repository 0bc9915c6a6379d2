// The ten-band equalizer with the bass booster behind it.
import { EQ_BANDS } from "./presets";
import { setParam } from "./params";

export interface EqChain {
  filters: BiquadFilterNode[];
  bass: BiquadFilterNode;
  input: AudioNode;
  output: AudioNode;
}

export function makeEqChain(ctx: BaseAudioContext): EqChain {
  const filters = EQ_BANDS.map((freq, i) => {
    const f = ctx.createBiquadFilter();
    f.type = i === 0 ? "lowshelf" : i === EQ_BANDS.length - 1 ? "highshelf" : "peaking";
    f.frequency.value = freq;
    f.Q.value = 1.1;
    f.gain.value = 0;
    return f;
  });
  const bass = ctx.createBiquadFilter();
  bass.type = "lowshelf";
  bass.frequency.value = 80;
  bass.gain.value = 0;
  for (let i = 0; i + 1 < filters.length; i++) filters[i].connect(filters[i + 1]);
  filters[filters.length - 1].connect(bass);
  return { filters, bass, input: filters[0], output: bass };
}

export function setEqGains(chain: EqChain, ctx: BaseAudioContext, bands: number[], bassDb: number, immediate: boolean): void {
  chain.filters.forEach((f, i) => setParam(f.gain, bands[i] ?? 0, ctx, immediate, 0.04));
  setParam(chain.bass.gain, bassDb, ctx, immediate, 0.04);
}
