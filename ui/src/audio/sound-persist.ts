// Reading and writing the sound settings under `orvanta.eq`.
import { OFF_EFFECTS, SURROUND_DEFAULTS } from "./presets";
import type { EffectSettings, EqPreset, SurroundSettings } from "./presets";

export const SOUND_KEY = "orvanta.eq";

export interface SavedSound {
  enabled: boolean;
  bands: number[];
  bass: number;
  preamp: number;
  presetId: string | null;
  customPresets: EqPreset[];
  effects: EffectSettings;
  surround: SurroundSettings;
}

const isObject = (v: unknown): v is Record<string, unknown> => Boolean(v) && typeof v === "object" && !Array.isArray(v);
const num = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** The saved settings from the stored object (anything unreadable counts as empty). */
export function soundFrom(stored: unknown): SavedSound {
  const s = isObject(stored) ? stored : {};
  const surround = isObject(s.surround) ? s.surround : {};
  const merged: SurroundSettings = { ...SURROUND_DEFAULTS, ...(surround as Partial<SurroundSettings>) };
  if (isObject(s.surround) && surround.orderV !== 2 && surround.order === "standard") merged.order = "auto";
  delete (merged as unknown as Record<string, unknown>).orderV;
  return {
    enabled: s.enabled === true,
    bands: Array.isArray(s.bands) && s.bands.length === 10 ? (s.bands as number[]) : [0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
    bass: num(s.bass) ? s.bass : 0,
    preamp: num(s.preamp) ? s.preamp : 0,
    presetId: "presetId" in s ? (s.presetId as string | null) : "flat",
    customPresets: Array.isArray(s.customPresets) ? (s.customPresets as EqPreset[]) : [],
    effects: { ...OFF_EFFECTS, ...(isObject(s.effects) ? (s.effects as Partial<EffectSettings>) : {}) },
    surround: merged,
  };
}

export function readSound(): SavedSound {
  try {
    const text = localStorage.getItem(SOUND_KEY);
    return soundFrom(text === null ? null : JSON.parse(text));
  } catch {
    return soundFrom(null);
  }
}

export function writeSound(s: SavedSound): void {
  const saved = {
    enabled: s.enabled,
    bands: s.bands,
    bass: s.bass,
    preamp: s.preamp,
    presetId: s.presetId,
    customPresets: s.customPresets,
    effects: s.effects,
    surround: { ...s.surround, orderV: 2 },
  };
  try {
    localStorage.setItem(SOUND_KEY, JSON.stringify(saved));
  } catch {
    // A full or blocked storage drops the write.
  }
}
