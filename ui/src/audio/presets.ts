// The sound settings' records and their built-in presets.

export const EQ_BANDS = [32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000] as const;

export interface EqPreset {
  id: string;
  name: string;
  bands: number[];
  bass: number;
  custom?: boolean;
}

export const EQ_PRESETS: EqPreset[] = [
  { id: "flat", name: "Flat", bands: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0], bass: 0 },
  { id: "pop", name: "Pop", bands: [-1, 0, 2, 4, 5, 4, 2, 0, -1, -1], bass: 0 },
  { id: "rock", name: "Rock", bands: [5, 4, 3, 1, -1, -1, 1, 3, 4, 5], bass: 0 },
  { id: "jazz", name: "Jazz", bands: [4, 3, 1, 2, -2, -2, 0, 2, 3, 4], bass: 0 },
  { id: "classical", name: "Classical", bands: [5, 4, 3, 2, -1, -1, 0, 2, 3, 4], bass: 0 },
  { id: "bass", name: "Bass Boosted", bands: [7, 6, 5, 3, 1, 0, 0, 0, 0, 0], bass: 40 },
  { id: "vocal", name: "Vocal", bands: [-2, -3, -2, 1, 4, 5, 4, 2, 0, -1], bass: 0 },
  { id: "electronic", name: "Electronic", bands: [5, 4, 1, 0, -2, 2, 1, 2, 4, 5], bass: 20 },
  { id: "acoustic", name: "Acoustic", bands: [4, 4, 3, 1, 2, 2, 3, 3, 3, 2], bass: 0 },
  { id: "treble", name: "Treble Boost", bands: [0, 0, 0, 0, 0, 1, 3, 5, 6, 7], bass: 0 },
  { id: "loudness", name: "Loudness", bands: [6, 4, 0, 0, -2, 0, -1, -3, 5, 1], bass: 0 },
];

export type EffectMode = "off" | "echo" | "space";

export interface EffectSettings {
  mode: EffectMode;
  mix: number;
  timeMs: number;
  feedback: number;
  tone: number;
  pingPong: boolean;
  size: number;
  predelayMs: number;
  presetId: string | null;
}

export const EFFECT_DEFAULTS = { mix: 30, timeMs: 330, feedback: 40, tone: 4500, pingPong: false, size: 2.4, predelayMs: 20 };

export interface EffectPreset extends Omit<EffectSettings, "presetId"> {
  id: string;
  name: string;
}

const effect = (id: string, name: string, mode: EffectMode, fields: Partial<typeof EFFECT_DEFAULTS> = {}): EffectPreset => ({
  id,
  name,
  mode,
  ...EFFECT_DEFAULTS,
  ...fields,
});

export const EFFECT_PRESETS: EffectPreset[] = [
  effect("off", "Off", "off"),
  effect("slapback", "Slapback", "echo", { timeMs: 110, feedback: 15, mix: 25, tone: 6000 }),
  effect("tape", "Tape Echo", "echo", { timeMs: 330, feedback: 45, mix: 30, tone: 3000 }),
  effect("wide", "Wide Echo", "echo", { timeMs: 250, feedback: 40, mix: 30, tone: 5000, pingPong: true }),
  effect("valley", "Valley", "echo", { timeMs: 600, feedback: 55, mix: 28, tone: 3500 }),
  effect("room", "Room", "space", { size: 0.8, predelayMs: 8, mix: 22 }),
  effect("hall", "Hall", "space", { size: 2.4, predelayMs: 25, mix: 28 }),
  effect("stadium", "Stadium", "space", { size: 4, predelayMs: 60, mix: 32 }),
];

/** An effect preset as settings: its fields with its id as `presetId`. */
export function effectSettingsOf(preset: EffectPreset): EffectSettings {
  const { id, name: _name, ...fields } = preset;
  return { ...fields, presetId: id };
}

export const OFF_EFFECTS: EffectSettings = effectSettingsOf(EFFECT_PRESETS[0]);

export type SpeakerOrder = "auto" | "standard" | "swapped";

export interface SurroundSettings {
  off: boolean;
  presetId: string | null;
  center: number;
  surround: number;
  lfe: number;
  rearDelayMs: number;
  order: SpeakerOrder;
}

export const SURROUND_DEFAULTS: SurroundSettings = {
  off: false,
  presetId: "music",
  center: -3,
  surround: -6,
  lfe: 0,
  rearDelayMs: 12,
  order: "auto",
};

export interface SurroundPreset {
  id: string;
  name: string;
  center: number;
  surround: number;
  lfe: number;
  rearDelayMs: number;
}

export const SURROUND_PRESETS: SurroundPreset[] = [
  { id: "music", name: "Music", center: -3, surround: -6, lfe: 0, rearDelayMs: 12 },
  { id: "movie", name: "Movie", center: 0, surround: -2, lfe: 0, rearDelayMs: 12 },
  { id: "wide", name: "Wide Stage", center: -6, surround: 0, lfe: -2, rearDelayMs: 20 },
];

export type ChannelMap = number[];
export const STANDARD_MAP: ChannelMap = [0, 1, 2, 3, 4, 5];

export const SPEAKER_ORDERS: { id: SpeakerOrder; name: string; map: ChannelMap | null }[] = [
  { id: "auto", name: "Automatic (from the system)", map: null },
  { id: "standard", name: "L R C Sub SL SR", map: [0, 1, 2, 3, 4, 5] },
  { id: "swapped", name: "L R Sub C SL SR", map: [0, 1, 3, 2, 4, 5] },
];

/** The channel labels accepted for each logical upmix channel, preferred first. */
export const SURROUND_LABELS: number[][] = [[1], [2], [3], [4], [5, 33, 10], [6, 34, 11]];

export const LOGICAL_NAMES = ["L", "R", "C", "Sub", "SL", "SR"] as const;

export type SpeakerId = "FL" | "C" | "FR" | "SR" | "SL" | "LFE";

export const SPEAKERS: { id: SpeakerId; name: string; channel: number }[] = [
  { id: "FL", name: "Front Left", channel: 0 },
  { id: "C", name: "Center", channel: 2 },
  { id: "FR", name: "Front Right", channel: 1 },
  { id: "SR", name: "Surround Right", channel: 5 },
  { id: "SL", name: "Surround Left", channel: 4 },
  { id: "LFE", name: "Subwoofer", channel: 3 },
];
