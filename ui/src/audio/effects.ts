// The echo and space effects between the equalizer and the preamp.
import { makeImpulse } from "./noise";
import { setParam } from "./params";
import type { EffectSettings } from "./presets";
import { effectParams, spaceSize } from "./sound-math";

const LOWPASS_Q = -3.0103;

export interface EffectsBlock {
  input: GainNode;
  output: GainNode;
  apply: (e: EffectSettings, immediate: boolean) => void;
}

export function makeEffectsBlock(ctx: AudioContext): EffectsBlock {
  const input = ctx.createGain();
  const output = ctx.createGain();
  const dry = ctx.createGain();
  input.connect(dry).connect(output);

  // Echo: one delay line per channel, repeats through a tone filter, fed
  // back into the same channel or, ping-pong, into the other one.
  const send = ctx.createGain();
  const split = ctx.createChannelSplitter(2);
  const merge = ctx.createChannelMerger(2);
  const echoReturn = ctx.createGain();
  input.connect(send).connect(split);
  const delays: DelayNode[] = [];
  const tones: BiquadFilterNode[] = [];
  const selfs: GainNode[] = [];
  for (let c = 0; c < 2; c++) {
    const delay = ctx.createDelay(1.1);
    const tone = ctx.createBiquadFilter();
    tone.type = "lowpass";
    tone.Q.value = LOWPASS_Q;
    const self = ctx.createGain();
    split.connect(delay, c);
    delay.connect(merge, 0, c);
    delay.connect(tone);
    tone.connect(self).connect(delay);
    delays.push(delay);
    tones.push(tone);
    selfs.push(self);
  }
  const crosses = [ctx.createGain(), ctx.createGain()];
  tones[0].connect(crosses[0]).connect(delays[1]);
  tones[1].connect(crosses[1]).connect(delays[0]);
  merge.connect(echoReturn).connect(output);

  // Space: a pre-delay into a convolver with a generated tail.
  const predelay = ctx.createDelay(0.5);
  const convolver = ctx.createConvolver();
  const spaceReturn = ctx.createGain();
  input.connect(predelay).connect(convolver).connect(spaceReturn).connect(output);
  let impulseSeconds: number | null = null;

  const apply = (e: EffectSettings, immediate: boolean) => {
    const p = effectParams(e);
    const set = (param: AudioParam, v: number) => setParam(param, v, ctx, immediate, 0.05);
    set(dry.gain, p.dry);
    set(send.gain, p.echoSend);
    set(echoReturn.gain, p.echoReturn);
    for (const d of delays) set(d.delayTime, p.delay);
    for (const t of tones) set(t.frequency, p.tone);
    for (const g of selfs) set(g.gain, p.self);
    for (const g of crosses) set(g.gain, p.cross);
    set(spaceReturn.gain, p.spaceReturn);
    set(predelay.delayTime, p.predelay);
    if (e.mode === "space") {
      const s = spaceSize(e.size);
      if (impulseSeconds === null || Math.abs(s - impulseSeconds) > 0.05) {
        convolver.buffer = makeImpulse(ctx, s);
        impulseSeconds = s;
      }
    }
  };

  return { input, output, apply };
}
