import { CassetteTape, ListMusic, PictureInPicture2, SlidersHorizontal, Volume1, Volume2, VolumeX } from "lucide-react";
import { api, IconButton, Slider } from "../../shared";
import { soundEffectsOn, useSoundStore } from "../../audio/sound-store";
import { usePlayerStore } from "../../player/store";
import { togglePage, useOnPage } from "./pages";

/** The bar's right column: mini player, pages, mute and volume. */
export function BarButtons() {
  const volume = usePlayerStore((s) => s.volume);
  const muted = usePlayerStore((s) => s.muted);
  const setVolume = usePlayerStore((s) => s.setVolume);
  const toggleMute = usePlayerStore((s) => s.toggleMute);
  const effects = useSoundStore(soundEffectsOn);
  const onNowPlaying = useOnPage("nowPlaying");
  const onSound = useOnPage("equalizer");
  const onQueue = useOnPage("queue");
  const silent = muted || volume === 0;
  const VolumeIcon = silent ? VolumeX : volume < 0.5 ? Volume1 : Volume2;
  return (
    <div className="flex items-center justify-end gap-1">
      <IconButton label="Mini player" onClick={() => api.toggleMiniPlayer().catch(() => {})}>
        <PictureInPicture2 size={16} />
      </IconButton>
      <IconButton label="Cassette view" active={onNowPlaying} onClick={() => togglePage("nowPlaying")}>
        <CassetteTape size={16} />
      </IconButton>
      <IconButton label={effects ? "Sound (effects on)" : "Sound"} active={effects || onSound} onClick={() => togglePage("equalizer")}>
        <SlidersHorizontal size={16} />
      </IconButton>
      <IconButton label="Queue" active={onQueue} onClick={() => togglePage("queue")}>
        <ListMusic size={16} />
      </IconButton>
      <IconButton label={muted ? "Unmute" : "Mute"} onClick={toggleMute}>
        <VolumeIcon size={16} />
      </IconButton>
      <Slider label="Volume" value={muted ? 0 : volume} max={1} className="w-24" onChange={setVolume} onCommit={setVolume} />
    </div>
  );
}
