import { Loader2, Pause, Play, Star, Trash2 } from "lucide-react";
import type { Station } from "../../api";
import { usePlayerStore } from "../../player/player";
import { cx, IconButton } from "../../shared";
import { StationArt } from "./StationArt";
import { sameStation, stationSubtitle } from "./stations";

export interface StationRowProps {
  station: Station;
  saved: boolean;
  onSave?: (station: Station) => void;
  onRemove?: (station: Station) => void;
}

/** One station: play or pause from its art, its name and subtitle, save or remove. */
export function StationRow({ station, saved, onSave, onRemove }: StationRowProps) {
  const radio = usePlayerStore((s) => s.radio);
  const isPlaying = usePlayerStore((s) => s.isPlaying);
  const current = radio !== null && sameStation(radio.station, station);
  const playing = current && isPlaying;
  const play = () => usePlayerStore.getState().playRadio(station);
  const onArt = () => (current ? usePlayerStore.getState().toggle() : play());
  const subtitle = current && radio?.title ? `♪ ${radio.title}` : stationSubtitle(station) || station.url;

  return (
    <div
      className={cx("group flex items-center gap-3 rounded-xl px-3 py-2 hover:bg-raised", current && "bg-raised/60")}
      onDoubleClick={play}
      data-station-row=""
    >
      <button
        type="button"
        aria-label={playing ? `Pause ${station.name}` : `Play ${station.name}`}
        title={playing ? `Pause ${station.name}` : `Play ${station.name}`}
        className="relative h-12 w-12 shrink-0"
        onClick={onArt}
        onDoubleClick={(e) => e.stopPropagation()}
      >
        <StationArt station={station} className="h-12 w-12" />
        <span
          className={cx(
            "absolute inset-0 flex items-center justify-center rounded bg-black/50 text-cream",
            current ? "opacity-100" : "opacity-0 group-hover:opacity-100",
          )}
        >
          {current && radio?.status === "connecting" ? (
            <Loader2 size={18} className="animate-spin" />
          ) : playing ? (
            <Pause size={18} fill="currentColor" />
          ) : (
            <Play size={18} fill="currentColor" />
          )}
        </span>
      </button>
      <div className="min-w-0 flex-1">
        <div className={cx("truncate text-sm font-semibold", current ? "text-amber" : "text-cream")}>{station.name}</div>
        <div className="truncate text-xs text-muted">{subtitle}</div>
      </div>
      {onSave ? (
        <IconButton
          label={saved ? "In My Stations" : "Add to My Stations"}
          active={saved}
          disabled={saved}
          onClick={() => onSave(station)}
        >
          <Star size={16} fill={saved ? "currentColor" : "none"} />
        </IconButton>
      ) : null}
      {onRemove ? (
        <IconButton
          label="Remove from My Stations"
          className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
          onClick={() => onRemove(station)}
        >
          <Trash2 size={16} />
        </IconButton>
      ) : null}
    </div>
  );
}
