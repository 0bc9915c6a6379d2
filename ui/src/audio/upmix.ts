// Stereo to 5.1: centre from the mid signal, a filtered subwoofer and
// delayed, opposite-phase surrounds from the side signal.
import { setParam } from "./params";
import type { ChannelMap, SurroundSettings } from "./presets";
import { dbToGain } from "./sound-math";

const LOWPASS_Q = -3.0103;

export interface UpmixBlock {
  input: GainNode;
  output: ChannelMergerNode;
  /** Unity inputs straight into each logical channel's slot, for the speaker test. */
  direct: GainNode[];
  setMap: (map: ChannelMap) => void;
  apply: (s: SurroundSettings) => void;
}

export function makeUpmixBlock(ctx: AudioContext): UpmixBlock {
  const mono = () => {
    const g = ctx.createGain();
    g.channelCount = 1;
    g.channelCountMode = "explicit";
    return g;
  };
  const lowpass = (freq: number) => {
    const f = ctx.createBiquadFilter();
    f.type = "lowpass";
    f.frequency.value = freq;
    f.Q.value = LOWPASS_Q;
    return f;
  };

  const input = ctx.createGain();
  input.channelCount = 2;
  input.channelCountMode = "explicit";
  input.channelInterpretation = "speakers";
  const split = ctx.createChannelSplitter(2);
  input.connect(split);

  const left = mono();
  const right = mono();
  split.connect(left, 0);
  split.connect(right, 1);

  const mid = mono();
  const halfL = mono();
  const halfR = mono();
  halfL.gain.value = 0.5;
  halfR.gain.value = 0.5;
  left.connect(halfL).connect(mid);
  right.connect(halfR).connect(mid);

  const side = mono();
  const sideL = mono();
  const sideR = mono();
  sideL.gain.value = 0.5;
  sideR.gain.value = -0.5;
  left.connect(sideL).connect(side);
  right.connect(sideR).connect(side);

  const center = mono();
  mid.connect(center);

  const lfe = mono();
  const sub1 = lowpass(120);
  const sub2 = lowpass(120);
  mid.connect(sub1).connect(sub2).connect(lfe);

  const sideTone = lowpass(7000);
  side.connect(sideTone);
  const delayL = ctx.createDelay(0.1);
  const delayR = ctx.createDelay(0.1);
  const surL = mono();
  const surR = mono();
  sideTone.connect(delayL).connect(surL);
  sideTone.connect(delayR).connect(surR);

  const sources = [left, right, center, lfe, surL, surR];
  const slots = sources.map((src) => {
    const slot = mono();
    src.connect(slot);
    return slot;
  });
  const direct = slots.map((slot) => {
    const d = mono();
    d.connect(slot);
    return d;
  });

  const output = ctx.createChannelMerger(8);
  const setMap = (map: ChannelMap) => {
    slots.forEach((slot, k) => {
      slot.disconnect();
      slot.connect(output, 0, map[k]);
    });
  };
  setMap([0, 1, 2, 3, 4, 5]);

  const apply = (s: SurroundSettings) => {
    const set = (p: AudioParam, v: number) => setParam(p, v, ctx, false, 0.05);
    set(center.gain, dbToGain(s.center));
    set(lfe.gain, dbToGain(s.lfe));
    set(surL.gain, dbToGain(s.surround));
    set(surR.gain, -dbToGain(s.surround));
    set(delayL.delayTime, s.rearDelayMs / 1000);
    set(delayR.delayTime, (s.rearDelayMs + 6) / 1000);
  };

  return { input, output, direct, setMap, apply };
}
