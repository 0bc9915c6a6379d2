import { EFFECT_PRESETS, useSoundStore } from "../../audio";
import type { EffectMode } from "../../audio";
import { Chip, Hint, LabeledSlider, SoundCard, Switch } from "./controls";

const presetsOf = (mode: EffectMode) => EFFECT_PRESETS.filter((p) => p.mode === mode);
const byId = (id: string) => EFFECT_PRESETS.find((p) => p.id === id)!;

/** Echo and space: preset chips and, while an effect is on, its sliders. */
export function EchoSpacePanel() {
  const effects = useSoundStore((s) => s.effects);
  const applyEffectPreset = useSoundStore((s) => s.applyEffectPreset);
  const setEffect = useSoundStore((s) => s.setEffect);
  const on = effects.mode !== "off";
  const row = (label: string, mode: EffectMode) => (
    <div className="flex flex-wrap items-center gap-2 py-1">
      <span className="w-16 text-sm text-muted">{label}</span>
      {presetsOf(mode).map((p) => (
        <Chip key={p.id} active={effects.presetId === p.id} onClick={() => applyEffectPreset(p)}>
          {p.name}
        </Chip>
      ))}
    </div>
  );
  return (
    <SoundCard
      title="Echo & Space"
      control={<Switch label="Echo & Space on/off" on={on} onToggle={() => applyEffectPreset(byId(on ? "off" : "tape"))} />}
    >
      {row("Echo", "echo")}
      {row("Space", "space")}
      {on ? (
        <div className="mt-3">
          <LabeledSlider label="Mix" value={effects.mix} min={0} max={100} text={`${Math.round(effects.mix)}%`} onChange={(mix) => setEffect({ mix })} />
          {effects.mode === "echo" ? (
            <>
              <LabeledSlider
                label="Time"
                value={effects.timeMs}
                min={40}
                max={1000}
                text={`${Math.round(effects.timeMs)} ms`}
                onChange={(timeMs) => setEffect({ timeMs })}
              />
              <LabeledSlider
                label="Repeats"
                value={effects.feedback}
                min={0}
                max={85}
                text={`${Math.round(effects.feedback)}%`}
                onChange={(feedback) => setEffect({ feedback })}
              />
            </>
          ) : (
            <LabeledSlider
              label="Size"
              value={effects.size}
              min={0.3}
              max={5}
              text={`${effects.size.toFixed(1)} s`}
              round={(v) => Math.round(v * 10) / 10}
              onChange={(size) => setEffect({ size })}
            />
          )}
        </div>
      ) : null}
      <Hint>
        Echo repeats the sound as it fades, like a tape-echo machine or a valley. Space adds the reflections of a room, hall or stadium.
      </Hint>
    </SoundCard>
  );
}
