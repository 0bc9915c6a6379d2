import { usePlayerStore } from "../../player/player";
import type { Levelling } from "../../player/store";
import { Chip, LabeledSlider, SoundCard } from "./controls";
import { loudnessText } from "./sound-format";
import { useLoudnessStatus } from "./use-loudness-status";

export const LEVELLING_MODES: { value: Levelling; label: string; hint: string }[] = [
  { value: "off", label: "Off", hint: "Songs play at their own volume." },
  { value: "track", label: "Track", hint: "Every song is brought to a similar loudness." },
  { value: "album", label: "Album", hint: "Whole albums are levelled together, so quiet songs within an album stay quiet." },
];

function LoudnessLine() {
  const status = useLoudnessStatus();
  const text = loudnessText(status);
  if (!status || !text) return null;
  const measuring = status.total - status.measured > 0;
  return (
    <div className="mt-3">
      <p className="text-xs text-muted">{text}</p>
      {measuring ? (
        <div
          role="progressbar"
          aria-label="Loudness measured"
          aria-valuemin={0}
          aria-valuenow={status.measured}
          aria-valuemax={status.total}
          className="mt-2 h-1 w-full overflow-hidden rounded-full bg-line"
        >
          <div className="h-full bg-amber" style={{ width: `${(status.measured / Math.max(1, status.total)) * 100}%` }} />
        </div>
      ) : null}
    </div>
  );
}

/** Crossfade and volume levelling, written into the player's settings. */
export function PlaybackPanel() {
  const crossfade = usePlayerStore((s) => s.crossfade);
  const crossfadeAlbums = usePlayerStore((s) => s.crossfadeAlbums);
  const levelling = usePlayerStore((s) => s.levelling);
  const setCrossfade = usePlayerStore((s) => s.setCrossfade);
  const setCrossfadeAlbums = usePlayerStore((s) => s.setCrossfadeAlbums);
  const setLevelling = usePlayerStore((s) => s.setLevelling);
  const mode = LEVELLING_MODES.find((m) => m.value === levelling) ?? LEVELLING_MODES[0];
  return (
    <SoundCard title="Playback">
      <LabeledSlider
        label="Crossfade"
        value={crossfade}
        min={0}
        max={12}
        text={crossfade > 0 ? `${crossfade.toFixed(1)} s` : "Gapless"}
        round={(v) => v}
        onChange={setCrossfade}
      />
      <p className="mt-1 text-xs text-dim">
        {crossfade > 0
          ? "The next song fades in while the current one fades out."
          : "Songs follow each other with no pause in between (almost: MP3s can still have a few milliseconds)."}
      </p>
      <label className={`mt-3 flex items-center gap-2 text-sm ${crossfade === 0 ? "opacity-50" : ""}`}>
        <input
          type="checkbox"
          className="accent-amber"
          checked={crossfadeAlbums}
          disabled={crossfade === 0}
          onChange={(e) => setCrossfadeAlbums(e.target.checked)}
        />
        Also crossfade songs from the same album <span className="text-dim">(off: albums play straight through)</span>
      </label>
      <div className="mt-5 flex flex-wrap items-center gap-2">
        <span className="mr-2 text-sm text-muted">Volume levelling</span>
        {LEVELLING_MODES.map((m) => (
          <Chip key={m.value} active={m.value === levelling} onClick={() => setLevelling(m.value)}>
            {m.label}
          </Chip>
        ))}
      </div>
      <p className="mt-3 text-xs text-dim">{mode.hint}</p>
      <LoudnessLine />
    </SoundCard>
  );
}
