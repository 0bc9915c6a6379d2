import { Speaker, Volume2 } from "lucide-react";
import { Button, cx, Select } from "../../shared";
import { channelMap, orderText, SPEAKER_ORDERS, SPEAKERS, SURROUND_PRESETS, useSoundStore } from "../../audio";
import type { SpeakerOrder } from "../../audio";
import { Chip, Hint, LabeledSlider, SoundCard, Switch } from "./controls";
import { surroundGainText } from "./sound-format";
import { SpeakerDiagram } from "./SpeakerDiagram";

const toHalf = (v: number) => Math.round(v * 2) / 2 + 0;

function StereoSteps({ n }: { n: number }) {
  return (
    <>
      <p>Current output is stereo ({n} channels).</p>
      <ol className="mt-2 list-decimal space-y-1 pl-5">
        <li>Connect the computer to your receiver over HDMI and choose it as the sound output.</li>
        <li>
          Open <b>Sound Settings</b> (or the <b>Configuration</b> tab of PulseAudio Volume Control), select the HDMI device, then set its
          profile to <b>Digital Surround 5.1 (HDMI) Output</b>.
        </li>
        <li>Come back here. The upmix turns on automatically when 6 channels are detected.</li>
      </ol>
      <p className="mt-2 text-dim">
        Many receivers can also upmix stereo themselves (Dolby Surround, DTS Neural:X). If you switch outputs and this doesn't update, restart Orvanta.
      </p>
    </>
  );
}

/** The 5.1 upmix: its status, presets, levels, speaker test and channel order. */
export function SurroundPanel() {
  const n = useSoundStore((s) => s.outputChannels);
  const surround = useSoundStore((s) => s.surround);
  const deviceMap = useSoundStore((s) => s.deviceMap);
  const active = useSoundStore((s) => s.activeOutput === "upmix");
  const testing = useSoundStore((s) => s.testing);
  const { toggleSurround, applySurroundPreset, setSurround, testSpeakers } = useSoundStore.getState();
  const testingName = SPEAKERS.find((s) => s.id === testing)?.name;
  const orders = SPEAKER_ORDERS.map((o) => ({
    value: o.id,
    label: o.id === "auto" ? `Automatic: ${deviceMap ? orderText(deviceMap) : "standard"} (from the system)` : o.name,
  }));
  const gain = (label: string, field: "center" | "surround" | "lfe") => (
    <LabeledSlider
      label={label}
      value={surround[field]}
      min={-12}
      max={6}
      text={surroundGainText(surround[field])}
      round={toHalf}
      onChange={(v) => setSurround({ [field]: v })}
    />
  );

  return (
    <SoundCard
      title="Surround 5.1"
      control={n >= 6 ? <Switch label="5.1 upmix on/off" on={!surround.off} onToggle={toggleSurround} /> : undefined}
    >
      <div className={cx("flex gap-3 rounded-xl border p-4 text-sm", active ? "border-amber/40 bg-amber/10" : "border-line bg-raised/50")}>
        <div className={cx("mt-0.5 shrink-0", active ? "text-amber" : "text-muted")}>{active ? <Speaker size={18} /> : <Volume2 size={18} />}</div>
        <div className="min-w-0 text-cream">
          {active ? (
            <>
              <p>{n}-channel output detected: stereo is being upmixed to 5.1.</p>
              <p className="mt-1 text-muted">Vocals come from the center speaker, ambience from the rears and low bass from the subwoofer.</p>
            </>
          ) : n >= 6 ? (
            <p>{n}-channel output detected. The 5.1 upmix is switched off, so music plays in plain stereo.</p>
          ) : (
            <StereoSteps n={n} />
          )}
        </div>
      </div>
      <div inert={!active} data-surround-controls="" className={cx("mt-4", !active && "pointer-events-none opacity-50")}>
        <div className="flex flex-wrap gap-2">
          {SURROUND_PRESETS.map((p) => (
            <Chip key={p.id} active={surround.presetId === p.id} onClick={() => applySurroundPreset(p)}>
              {p.name}
            </Chip>
          ))}
        </div>
        <div className="mt-3">
          {gain("Center (vocals)", "center")}
          {gain("Surround (rear)", "surround")}
          {gain("Subwoofer", "lfe")}
        </div>
        <div className="mt-4">
          <SpeakerDiagram testing={testing} disabled={!active || testing !== null} onTest={(id) => void testSpeakers(id)} />
        </div>
        <div className="mt-3 flex justify-center">
          <Button disabled={!active || testing !== null} onClick={() => void testSpeakers()}>
            <Speaker size={15} /> {testingName ? `Playing: ${testingName}` : "Test speakers"}
          </Button>
        </div>
        <Hint>Plays a short hiss from each speaker in turn. Click a speaker to test just that one.</Hint>
        <div className="mt-4 flex flex-wrap items-center gap-3 text-sm">
          <span className="text-muted">Speaker order</span>
          <Select label="Speaker order" value={surround.order} options={orders} onChange={(order) => setSurround({ order: order as SpeakerOrder })} />
        </div>
        <Hint>
          Now routing: {orderText(channelMap(surround.order, deviceMap))}. If a test sound comes from the wrong speaker, pick the other order.
        </Hint>
      </div>
    </SoundCard>
  );
}
