// The sound settings: equalizer, effects and surround, with the output
// device's channels. Saved on every change; the graph follows (sound-sync.ts).
import { create } from "zustand";
import { effectSettingsOf } from "./presets";
import type { ChannelMap, EffectPreset, EffectSettings, EqPreset, SpeakerId, SurroundPreset, SurroundSettings } from "./presets";
import { readSound } from "./sound-persist";
import type { SavedSound } from "./sound-persist";

export interface SoundState extends SavedSound {
  outputChannels: number;
  deviceMap: ChannelMap | null;
  activeOutput: "stereo" | "upmix";
  testing: SpeakerId | null;
}

export interface SoundActions {
  toggle: () => void;
  setBand: (band: number, db: number) => void;
  setBass: (percent: number) => void;
  setPreamp: (db: number) => void;
  applyPreset: (preset: EqPreset) => void;
  savePreset: (name: string) => void;
  deletePreset: (id: string) => void;
  applyEffectPreset: (preset: EffectPreset) => void;
  setEffect: (patch: Partial<EffectSettings>) => void;
  toggleSurround: () => void;
  applySurroundPreset: (preset: SurroundPreset) => void;
  setSurround: (patch: Partial<SurroundSettings>) => void;
  testSpeakers: (id?: SpeakerId | null) => Promise<void>;
}

export type SoundStore = SoundState & SoundActions;

// The speaker test is bound by sound-sync.ts, which owns the graph side.
let speakerTest: (id: SpeakerId | null) => Promise<void> = async () => {};
export function bindSpeakerTest(run: (id: SpeakerId | null) => Promise<void>): void {
  speakerTest = run;
}

export const useSoundStore = create<SoundStore>()((set, get) => ({
  ...readSound(),
  outputChannels: 2,
  deviceMap: null,
  activeOutput: "stereo",
  testing: null,

  toggle: () => set({ enabled: !get().enabled }),
  setBand: (band, db) => {
    const bands = get().bands.slice();
    bands[band] = db;
    set({ bands, presetId: null, enabled: true });
  },
  setBass: (bass) => set({ bass, presetId: null, enabled: true }),
  setPreamp: (preamp) => set({ preamp, enabled: true }),
  applyPreset: (p) => set({ bands: p.bands.slice(), bass: p.bass, presetId: p.id, enabled: true }),
  savePreset: (name) => {
    const s = get();
    const preset: EqPreset = { id: `custom-${Date.now()}`, name, bands: s.bands.slice(), bass: s.bass, custom: true };
    set({ customPresets: [...s.customPresets, preset], presetId: preset.id });
  },
  deletePreset: (id) => {
    const s = get();
    set({
      customPresets: s.customPresets.filter((p) => p.id !== id),
      ...(s.presetId === id ? { presetId: null } : {}),
    });
  },
  applyEffectPreset: (p) => set({ effects: effectSettingsOf(p) }),
  setEffect: (patch) => set({ effects: { ...get().effects, ...patch, presetId: null } }),
  toggleSurround: () => set({ surround: { ...get().surround, off: !get().surround.off } }),
  applySurroundPreset: (p) =>
    set({
      surround: {
        ...get().surround,
        presetId: p.id,
        center: p.center,
        surround: p.surround,
        lfe: p.lfe,
        rearDelayMs: p.rearDelayMs,
        off: false,
      },
    }),
  setSurround: (patch) => {
    const onlyOrder = Object.keys(patch).length === 1 && "order" in patch;
    const s = get().surround;
    set({ surround: { ...s, ...patch, presetId: onlyOrder ? s.presetId : null } });
  },
  testSpeakers: (id) => speakerTest(id ?? null),
}));

/** True when the equalizer is on, an effect is on or the upmix plays. */
export function soundEffectsOn(s: SoundState): boolean {
  return s.enabled || s.effects.mode !== "off" || s.activeOutput === "upmix";
}
