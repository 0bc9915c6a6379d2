// The audio graph between the player's elements and the output:
// per element a levelling (trim) and a crossfade gain, then shared the volume,
// equalizer, effects, preamp, limiter, analyser and the stereo or 5.1 output.
// It is inserted only once something needs it and then stays.
import { audioContext } from "./context";
import { makeEffectsBlock } from "./effects";
import type { EffectsBlock } from "./effects";
import { makeEqChain, setEqGains } from "./eq-chain";
import type { EqChain } from "./eq-chain";
import { pinkNoise } from "./noise";
import { setParam } from "./params";
import type { ChannelMap, EffectSettings, SurroundSettings } from "./presets";
import { bandGains, bassBoostDb, dbToGain, limiterSettings, preampDb } from "./sound-math";
import type { EqSettings } from "./sound-math";
import { makeUpmixBlock } from "./upmix";
import type { UpmixBlock } from "./upmix";

export type OutputMode = "stereo" | "upmix";

interface Route {
  source: MediaElementAudioSourceNode;
  trim: GainNode;
  fade: GainNode;
}

interface Shared {
  ctx: AudioContext;
  volume: GainNode;
  eq: EqChain;
  effects: EffectsBlock;
  preamp: GainNode;
  limiter: DynamicsCompressorNode;
  analyser: AnalyserNode;
}

let shared: Shared | null = null;
const routes = new Map<HTMLMediaElement, Route>();
let playerElements: HTMLMediaElement[] = [];
let volume = 1;
let upmix: UpmixBlock | null = null;
let mode: OutputMode = "stereo";
let lastMap = "0,1,2,3,4,5";

/** The player's two elements; the graph routes them together. */
export function attachPlayerElements(els: HTMLMediaElement[]): void {
  playerElements = els;
}

export function graphInserted(): boolean {
  return routes.size > 0;
}

/**
 * The player's volume. Before the graph the elements carry it; once they
 * feed the graph they stay at full volume and a gain node carries it, so the
 * volume holds whatever the web view does with an element's volume there.
 */
export function setOutputVolume(els: HTMLMediaElement[], v: number): void {
  volume = v;
  if (shared) {
    for (const el of els) el.volume = 1;
    shared.volume.gain.value = v;
  } else {
    for (const el of els) el.volume = v;
  }
}

export function setTrim(el: HTMLMediaElement, gain: number): void {
  const r = routes.get(el);
  if (r && shared) setParam(r.trim.gain, gain, shared.ctx, false, 0.05);
}

export function setFade(el: HTMLMediaElement, gain: number): void {
  const r = routes.get(el);
  if (!r) return;
  r.fade.gain.cancelScheduledValues(0);
  r.fade.gain.value = gain;
}

/** An equal-power fade over `seconds` (at least 0.05) from now. */
export function fadeCurve(el: HTMLMediaElement, direction: "in" | "out", seconds: number): void {
  const r = routes.get(el);
  if (!r || !shared) return;
  const curve = new Float32Array(64);
  for (let i = 0; i < 64; i++) {
    const x = (i / 63) * (Math.PI / 2);
    curve[i] = direction === "in" ? Math.sin(x) : Math.cos(x);
  }
  const now = shared.ctx.currentTime;
  r.fade.gain.cancelScheduledValues(now);
  try {
    r.fade.gain.setValueCurveAtTime(curve, now, Math.max(0.05, seconds));
  } catch {
    r.fade.gain.value = direction === "in" ? 1 : 0;
  }
}

export function resumeContext(): void {
  if (!shared || routes.size === 0) return;
  if (shared.ctx.state !== "running") shared.ctx.resume().catch(() => {});
}

export function applySound(s: EqSettings, e: EffectSettings, immediate: boolean): void {
  if (!shared) return;
  const { ctx, eq, preamp, limiter, effects } = shared;
  setEqGains(eq, ctx, bandGains(s), bassBoostDb(s), immediate);
  setParam(preamp.gain, dbToGain(preampDb(s, e)), ctx, immediate, 0.04);
  const lim = limiterSettings(s, e);
  setParam(limiter.threshold, lim.threshold, ctx, immediate, 0.04);
  setParam(limiter.ratio, lim.ratio, ctx, immediate, 0.04);
  effects.apply(e, immediate);
}

export function insertGraph(s: EqSettings, e: EffectSettings): void {
  const ctx = audioContext();
  if (!ctx) return;
  if (!shared) {
    const eq = makeEqChain(ctx);
    const effects = makeEffectsBlock(ctx);
    const vol = ctx.createGain();
    const preamp = ctx.createGain();
    const limiter = ctx.createDynamicsCompressor();
    limiter.attack.value = 0.003;
    limiter.release.value = 0.25;
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 2048;
    analyser.smoothingTimeConstant = 0.75;
    vol.connect(eq.input);
    eq.output.connect(effects.input);
    effects.output.connect(preamp).connect(limiter);
    limiter.connect(analyser);
    limiter.connect(ctx.destination);
    shared = { ctx, volume: vol, eq, effects, preamp, limiter, analyser };
    mode = "stereo";
    applySound(s, e, true);
    setOutputVolume(playerElements, volume);
  }
  for (const el of playerElements) {
    if (routes.has(el)) continue;
    const source = ctx.createMediaElementSource(el);
    const trim = ctx.createGain();
    const fade = ctx.createGain();
    source.connect(trim).connect(fade).connect(shared.volume);
    routes.set(el, { source, trim, fade });
  }
  resumeContext();
}

/** Stereo or the 5.1 upmix; returns the output in force. */
export function routeOutput(wanted: OutputMode, surround: SurroundSettings, map: ChannelMap): OutputMode {
  if (!shared) return "stereo";
  const { ctx, limiter, analyser } = shared;
  const dest = ctx.destination;
  let result: OutputMode = wanted;
  if (wanted === "upmix") {
    try {
      dest.channelCount = Math.max(6, Math.max(...map) + 1);
    } catch {
      result = "stereo";
    }
  }
  if (result !== mode) {
    limiter.disconnect();
    limiter.connect(analyser);
    if (result === "upmix") {
      if (!upmix) upmix = makeUpmixBlock(ctx);
      dest.channelInterpretation = "discrete";
      limiter.connect(upmix.input);
      upmix.output.connect(dest);
    } else {
      upmix?.output.disconnect();
      dest.channelCount = 2;
      dest.channelInterpretation = "speakers";
      limiter.connect(dest);
    }
    mode = result;
  } else if (result === "stereo" && dest.channelCount !== 2) {
    try {
      dest.channelCount = 2;
    } catch {
      // Stays as the platform left it.
    }
  }
  if (upmix) {
    upmix.apply(surround);
    const key = map.join(",");
    if (key !== lastMap) {
      upmix.setMap(map);
      lastMap = key;
    }
  }
  return mode;
}

export function getAnalyser(): AnalyserNode | null {
  return shared?.analyser ?? null;
}

/** Plays one second of pink noise into one logical upmix channel. */
export function testSpeaker(channel: number): Promise<void> {
  if (mode !== "upmix" || !upmix || !shared) return Promise.resolve();
  const { ctx } = shared;
  const target = upmix.direct[channel];
  ctx.resume().catch(() => {});
  return new Promise((resolve) => {
    const src = ctx.createBufferSource();
    src.buffer = pinkNoise(ctx, 1);
    src.connect(target);
    src.onended = () => {
      src.disconnect();
      resolve();
    };
    src.start();
  });
}
