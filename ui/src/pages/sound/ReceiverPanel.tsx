import { Loader2, Power, RefreshCw, Speaker, Unplug } from "lucide-react";
import { Button, cx, IconButton } from "../../shared";
import type { SoundFieldOption, SoundFieldStatus } from "../../api";
import { useSoundStore } from "../../audio";
import { SoundCard } from "./controls";
import { ReceiverConnectPanel } from "./ReceiverConnectPanel";
import {
  isStandby,
  PLAIN_SOUND_FIELDS,
  plainFieldFor,
  receiverLine,
  SOUND_FIELD_GROUPS,
  soundFieldGroup,
  soundModeText,
} from "./receiver-text";
import { useReceiver } from "./use-receiver";

function ChoiceCard({
  title,
  text,
  pressed,
  disabled,
  onChoose,
}: {
  title: string;
  text: string;
  pressed: boolean;
  disabled: boolean;
  onChoose: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onChoose}
      className={cx(
        "flex flex-col items-start gap-1 rounded-xl border p-3 text-left transition-colors disabled:opacity-40",
        "focus-visible:outline-2 focus-visible:outline-amber",
        pressed ? "border-amber bg-amber/10" : "border-line hover:bg-raised",
      )}
    >
      <span className={cx("text-sm font-medium", pressed ? "text-amber" : "text-cream")}>{title}</span>
      <span className="text-xs leading-snug text-muted">{text}</span>
    </button>
  );
}

function FieldPill({ option, current, busy, disabled, onSet }: { option: SoundFieldOption; current: boolean; busy: boolean; disabled: boolean; onSet: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={current}
      disabled={disabled || !option.available}
      onClick={onSet}
      className={cx(
        "inline-flex h-8 items-center gap-1.5 rounded-full border px-3 text-sm transition-colors disabled:opacity-40",
        "focus-visible:outline-2 focus-visible:outline-amber",
        current ? "border-amber bg-amber text-ink" : "border-line text-cream hover:bg-raised",
      )}
    >
      {busy && <Loader2 size={13} className="animate-spin" aria-hidden="true" />}
      {option.title}
    </button>
  );
}

function SoundFields({
  fields,
  locked,
  busy,
  setField,
}: {
  fields: SoundFieldStatus;
  locked: boolean;
  busy: string | null;
  setField: (value: string) => void;
}) {
  const upmixing = useSoundStore((s) => s.activeOutput === "upmix");
  const channels = useSoundStore((s) => s.outputChannels);
  const offers = (value: string) => fields.options.some((o) => o.value === value);
  const disabled = locked || busy !== null;
  const plain = (PLAIN_SOUND_FIELDS as readonly (string | null)[]).includes(fields.current);

  const chooseReceiverUpmix = (value: string) => {
    useSoundStore.getState().setSurround({ off: true });
    setField(value);
  };
  const chooseOrvanta = () => {
    useSoundStore.getState().setSurround({ off: false });
    const value = plainFieldFor(fields);
    if (value !== null) setField(value);
  };

  return (
    <div className="mt-4">
      <p className="text-sm text-muted">{soundModeText(fields, upmixing)}</p>
      <div className="mt-3 grid gap-2 sm:grid-cols-3">
        {offers("dolbySurround") && (
          <ChoiceCard
            title="Receiver Dolby Surround"
            text="App sends stereo; the receiver's Dolby upmixer fills your speakers."
            pressed={fields.current === "dolbySurround" && !upmixing}
            disabled={disabled}
            onChoose={() => chooseReceiverUpmix("dolbySurround")}
          />
        )}
        {offers("neuralX") && (
          <ChoiceCard
            title="Receiver DTS Neural:X"
            text="App sends stereo; the receiver's DTS upmixer fills your speakers."
            pressed={fields.current === "neuralX" && !upmixing}
            disabled={disabled}
            onChoose={() => chooseReceiverUpmix("neuralX")}
          />
        )}
        <ChoiceCard
          title="Orvanta 5.1"
          text={
            channels >= 6
              ? "The app's own upmix (Sound › Surround 5.1); the receiver plays it as is."
              : "Needs a 6-channel output (see Surround 5.1 below)."
          }
          pressed={upmixing && plain}
          disabled={disabled || channels < 6}
          onChoose={chooseOrvanta}
        />
      </div>
      {SOUND_FIELD_GROUPS.map((group) => {
        const options = fields.options.filter((o) => soundFieldGroup(o.value) === group);
        if (options.length === 0) return null;
        return (
          <div key={group} className="mt-4" role="group" aria-label={group}>
            <h3 className="mb-2 text-xs text-dim">{group}</h3>
            <div className="flex flex-wrap gap-2">
              {options.map((o) => (
                <FieldPill
                  key={o.value}
                  option={o}
                  current={o.value === fields.current}
                  busy={busy === o.value}
                  disabled={disabled}
                  onSet={() => setField(o.value)}
                />
              ))}
            </div>
          </div>
        );
      })}
    </div>
  );
}

/** The Sound page's "Receiver" card: the saved receiver's power and sound mode, or finding one. */
export function ReceiverPanel() {
  const { status, powering, busy, refresh, forget, turnOn, setField } = useReceiver();

  if (!status) return null;

  if (!status.receiver) {
    return (
      <SoundCard title="Receiver">
        <ReceiverConnectPanel onConnected={() => void refresh()} />
      </SoundCard>
    );
  }

  const standby = isStandby(status);
  const locked = powering || standby;

  return (
    <SoundCard
      title="Receiver"
      control={
        <div className="flex items-center gap-1">
          <IconButton label="Refresh" onClick={() => void refresh()}>
            <RefreshCw size={15} />
          </IconButton>
          <Button variant="ghost" title="Forget this receiver" onClick={forget}>
            <Unplug size={15} /> Forget
          </Button>
        </div>
      }
    >
      <div className="flex items-center gap-3" data-receiver-line>
        <Speaker size={22} className="shrink-0 text-amber" aria-hidden="true" />
        <div className="min-w-0 flex-1">
          <div className="truncate text-sm font-medium text-cream">{status.receiver.name}</div>
          <div className="truncate text-xs text-muted">{receiverLine(status)}</div>
        </div>
        {standby && (
          <Button variant="primary" onClick={turnOn} disabled={powering}>
            <Power size={15} /> Turn On
          </Button>
        )}
      </div>
      {status.error && (
        <div role="alert" className="mt-3 rounded-lg border border-tape/40 bg-tape/10 px-3 py-2 text-sm text-tape">
          {status.error}
        </div>
      )}
      {status.soundFields && <SoundFields fields={status.soundFields} locked={locked} busy={busy} setField={setField} />}
      <p className="mt-4 text-xs leading-relaxed text-dim">
        Sound quality is the same in every mode: the computer sends lossless audio over HDMI. The modes only change how the music is
        spread across your speakers.
      </p>
    </SoundCard>
  );
}
