import { Plus, RotateCcw, Save, Trash2 } from "lucide-react";
import { Button, cx, PageHeader, Slider } from "../../shared";
import { EQ_BANDS, EQ_PRESETS, useSoundStore } from "../../audio";
import { useAppStore } from "../../stores/app-store";
import { BandSlider } from "./BandSlider";
import { Chip, Hint, SoundCard, Switch } from "./controls";
import { EchoSpacePanel } from "./EchoSpacePanel";
import { PlaybackPanel } from "./PlaybackPanel";
import { ReceiverPanel } from "./ReceiverPanel";
import { ResponseCurve } from "./ResponseCurve";
import { bandText, freqText } from "./sound-format";
import { SurroundPanel } from "./SurroundPanel";

const FLAT = EQ_PRESETS.find((p) => p.id === "flat")!;
const BASS_STEPS: [number, string][] = [
  [0, "Off"],
  [25, "25%"],
  [50, "50%"],
  [75, "75%"],
  [100, "100%"],
];

function savePresetPrompt() {
  useAppStore.getState().openDialog({
    kind: "prompt",
    title: "Save Equalizer Preset",
    initial: "My Sound",
    confirm: "Save",
    onSubmit: (name) => useSoundStore.getState().savePreset(name),
  });
}

function PresetsCard() {
  const enabled = useSoundStore((s) => s.enabled);
  const presetId = useSoundStore((s) => s.presetId);
  const custom = useSoundStore((s) => s.customPresets);
  const { applyPreset, deletePreset } = useSoundStore.getState();
  return (
    <SoundCard title="Presets">
      <div className="flex flex-wrap gap-2">
        {EQ_PRESETS.map((p) => (
          <Chip key={p.id} active={enabled && presetId === p.id} onClick={() => applyPreset(p)}>
            {p.name}
          </Chip>
        ))}
        {custom.map((p) => (
          <span key={p.id} className="inline-flex items-center">
            <Chip active={enabled && presetId === p.id} onClick={() => applyPreset(p)} className="rounded-r-none border-r-0 pr-2">
              {p.name}
            </Chip>
            <button
              type="button"
              aria-label={`Delete preset ${p.name}`}
              title={`Delete preset ${p.name}`}
              className={cx(
                "inline-flex h-8 items-center rounded-r-full border pr-2.5 pl-1.5 hover:text-tape",
                enabled && presetId === p.id ? "border-amber bg-amber/15 text-amber hover:bg-amber/25" : "border-line text-dim hover:bg-raised",
              )}
              onClick={() => deletePreset(p.id)}
            >
              <Trash2 size={13} />
            </button>
          </span>
        ))}
        <button
          type="button"
          className="inline-flex h-8 items-center gap-1.5 rounded-full border border-dashed border-line px-3 text-sm text-muted hover:bg-raised hover:text-cream"
          onClick={savePresetPrompt}
        >
          <Plus size={14} /> Save current
        </button>
      </div>
    </SoundCard>
  );
}

function BandColumn({ label, caption, value, disabled, onChange }: { label: string; caption: string; value: number; disabled: boolean; onChange: (v: number) => void }) {
  return (
    <div className="flex flex-col items-center gap-2">
      <span className="text-xs text-cream tabular-nums">{bandText(value)}</span>
      <BandSlider label={label} value={value} disabled={disabled} onChange={onChange} />
      <span className="text-[11px] text-dim">{caption}</span>
    </div>
  );
}

function EqualizerCard() {
  const enabled = useSoundStore((s) => s.enabled);
  const bands = useSoundStore((s) => s.bands);
  const bass = useSoundStore((s) => s.bass);
  const preamp = useSoundStore((s) => s.preamp);
  const { setBand, setPreamp } = useSoundStore.getState();
  return (
    <section aria-label="Equalizer" className={cx("rounded-2xl border border-line bg-panel p-5", !enabled && "opacity-80")}>
      <ResponseCurve sound={{ enabled, bands, bass, preamp }} />
      <div className="mt-4 flex items-stretch gap-4">
        <BandColumn label="Preamp" caption="Preamp" value={preamp} disabled={!enabled} onChange={setPreamp} />
        <div className="w-px bg-line" />
        <div className="flex flex-1 justify-between">
          {EQ_BANDS.map((hz, i) => (
            <BandColumn
              key={hz}
              label={`${freqText(hz)} Hz`}
              caption={freqText(hz)}
              value={bands[i]}
              disabled={!enabled}
              onChange={(v) => setBand(i, v)}
            />
          ))}
        </div>
      </div>
      <Hint>Drag a band to shape the sound, double-click a band to reset it, or use ↑/↓ while it's focused.</Hint>
    </section>
  );
}

function BassCard() {
  const bass = useSoundStore((s) => s.bass);
  const setBass = useSoundStore((s) => s.setBass);
  const amount = Math.round(bass);
  const set = (v: number) => setBass(Math.round(v));
  return (
    <SoundCard
      title="Bass Booster"
      control={
        <span className="text-sm text-cream tabular-nums">
          {amount}%<span className="text-dim"> · +{((bass / 100) * 12).toFixed(1)} dB below 80 Hz</span>
        </span>
      }
    >
      <Slider label="Bass boost" value={bass} max={100} onChange={set} onCommit={set} thumb="always" />
      <div className="mt-3 flex flex-wrap gap-2">
        {BASS_STEPS.map(([value, label]) => (
          <Chip key={value} active={amount === value} onClick={() => setBass(value)}>
            {label}
          </Chip>
        ))}
      </div>
      <Hint>Boosting lowers the overall level a little so loud passages don't distort. A limiter catches any peaks that are left.</Hint>
    </SoundCard>
  );
}

/** The Sound page: equalizer, bass, echo and space, playback, the 5.1 upmix and the receiver. */
export function SoundPage() {
  const enabled = useSoundStore((s) => s.enabled);
  const presetId = useSoundStore((s) => s.presetId);
  const custom = useSoundStore((s) => s.customPresets);
  const { toggle, applyPreset } = useSoundStore.getState();
  const name = [...EQ_PRESETS, ...custom].find((p) => p.id === presetId)?.name ?? "Custom";
  return (
    <div className="pb-12">
      <PageHeader
        eyebrow="Equalizer · Echo · Surround"
        title="Sound"
        meta={enabled ? `Equalizer on · ${name}` : "Equalizer off"}
        actions={
          <>
            <span className="inline-flex h-9 items-center gap-2 pr-2 text-sm">
              Equalizer <Switch label="Equalizer on/off" on={enabled} onToggle={toggle} />
            </span>
            <Button variant="ghost" onClick={() => applyPreset(FLAT)}>
              <RotateCcw size={15} /> Reset
            </Button>
            <Button onClick={savePresetPrompt}>
              <Save size={15} /> Save as Preset…
            </Button>
          </>
        }
      />
      <div className="flex max-w-[56rem] flex-col gap-5 px-8">
        <PresetsCard />
        <EqualizerCard />
        <BassCard />
        <EchoSpacePanel />
        <PlaybackPanel />
        <SurroundPanel />
        {/* The network receiver's card comes last. */}
        <ReceiverPanel />
      </div>
    </div>
  );
}
