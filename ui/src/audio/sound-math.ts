// The sound settings turned into numbers: gains, limiter, effect parameters
// and channel maps.
import { LOGICAL_NAMES, SPEAKER_ORDERS, STANDARD_MAP, SURROUND_LABELS } from "./presets";
import type { ChannelMap, EffectSettings, SpeakerOrder } from "./presets";

export interface EqSettings {
  enabled: boolean;
  bands: number[];
  bass: number;
  preamp: number;
}

export function bandGains(s: EqSettings): number[] {
  return s.bands.map((g) => (s.enabled ? g : 0));
}

export function bassBoostDb(s: EqSettings): number {
  return s.enabled ? (s.bass / 100) * 12 : 0;
}

export function effectHeadroomDb(e: EffectSettings): number {
  return e.mode === "off" ? 0 : (e.mix / 100) * 4;
}

export function preampDb(s: EqSettings, e: EffectSettings): number {
  const eq = s.enabled ? s.preamp - 0.6 * (Math.max(0, ...s.bands) + 0.7 * bassBoostDb(s)) : 0;
  return eq - effectHeadroomDb(e);
}

export function limiterSettings(s: EqSettings, e: EffectSettings): { threshold: number; ratio: number } {
  return s.enabled || e.mode !== "off" ? { threshold: -1.5, ratio: 20 } : { threshold: 0, ratio: 1 };
}

export interface EffectParams {
  dry: number;
  echoSend: number;
  echoReturn: number;
  delay: number;
  tone: number;
  self: number;
  cross: number;
  spaceReturn: number;
  predelay: number;
}

export function effectParams(e: EffectSettings): EffectParams {
  const p = e.mix / 100;
  const g = Math.min(85, Math.max(0, e.feedback)) / 100;
  const echo = e.mode === "echo";
  const space = e.mode === "space";
  return {
    dry: space ? 1 - 0.4 * p : 1,
    echoSend: echo ? 1 : 0,
    echoReturn: echo ? p : 0,
    delay: Math.min(1000, Math.max(40, e.timeMs)) / 1000,
    tone: e.tone,
    self: echo && !e.pingPong ? g : 0,
    cross: echo && e.pingPong ? g : 0,
    spaceReturn: space ? p : 0,
    predelay: e.predelayMs / 1000,
  };
}

export const spaceSize = (size: number) => Math.min(5, Math.max(0.3, size));

/** The channel map of a speaker order; automatic uses the device's map. */
export function channelMap(order: SpeakerOrder | string, deviceMap: ChannelMap | null): ChannelMap {
  const known = SPEAKER_ORDERS.find((o) => o.id === order);
  if (known && known.map) return known.map.slice();
  return deviceMap ? deviceMap.slice() : STANDARD_MAP.slice();
}

/** Where each logical channel sits in the device's label list, or null when unusable. */
export function deviceMapFromLabels(labels: readonly number[]): ChannelMap | null {
  const map = SURROUND_LABELS.map((accepted) => {
    for (const label of accepted) {
      const at = labels.indexOf(label);
      if (at >= 0) return at;
    }
    return -1;
  });
  if (map.includes(-1) || new Set(map).size !== map.length) return null;
  return map;
}

/** The logical names sorted by their place in the map: 0 1 3 2 4 5 gives "L R Sub C SL SR". */
export function orderText(map: ChannelMap): string {
  return LOGICAL_NAMES.map((name, k) => ({ name, at: map[k] }))
    .sort((a, b) => a.at - b.at)
    .map((x) => x.name)
    .join(" ");
}

export const dbToGain = (db: number) => Math.pow(10, db / 20);
