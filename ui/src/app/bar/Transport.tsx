import { Repeat, Repeat1, Shuffle } from "lucide-react";
import { IconButton, Pause, Play, SkipBack, SkipForward } from "../../shared";
import { usePlayerStore } from "../../player/store";
import { LiveLine } from "./LiveLine";
import { SeekBar } from "./SeekBar";

/** The bar's centre: shuffle, previous, play, next, repeat, and the seek or live line. */
export function Transport() {
  const p = usePlayerStore();
  const radio = p.radio !== null;
  const canPlay = p.queue.length > 0 || radio;
  return (
    <div className="flex min-w-0 flex-col items-center gap-1">
      <div className="flex items-center gap-3">
        <IconButton label={p.shuffle ? "Shuffle on" : "Shuffle off"} active={p.shuffle} onClick={p.toggleShuffle}>
          <Shuffle size={16} />
        </IconButton>
        <IconButton label="Previous" disabled={!canPlay || radio} onClick={p.prev}>
          <SkipBack size={18} />
        </IconButton>
        <button
          type="button"
          aria-label={p.isPlaying ? "Pause" : "Play"}
          title={p.isPlaying ? "Pause" : "Play"}
          disabled={!canPlay}
          onClick={p.toggle}
          className="inline-flex h-10 w-10 items-center justify-center rounded-full bg-cream text-ink transition-transform hover:scale-105 disabled:opacity-30"
        >
          {p.isPlaying ? <Pause size={18} /> : <Play size={18} />}
        </button>
        <IconButton label="Next" disabled={!canPlay || radio} onClick={p.next}>
          <SkipForward size={18} />
        </IconButton>
        <IconButton label={`Repeat: ${p.repeat}`} active={p.repeat !== "off"} onClick={p.cycleRepeat}>
          {p.repeat === "one" ? <Repeat1 size={16} /> : <Repeat size={16} />}
        </IconButton>
      </div>
      <div className="w-full max-w-xl">{radio ? <LiveLine /> : <SeekBar />}</div>
    </div>
  );
}
