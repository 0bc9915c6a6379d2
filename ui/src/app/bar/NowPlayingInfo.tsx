import { CassetteTape, Heart, Radio } from "lucide-react";
import { Artwork, IconButton, cx } from "../../shared";
import { useAppStore } from "../../stores/app-store";
import { applyRating, toggleFavourite } from "../../actions/song-actions";
import { StationArt } from "../../pages/radio/StationArt";
import { StarRating } from "../../views/StarRating";
import { usePlayerStore } from "../../player/store";
import type { RadioState, Song } from "../../player/types";
import { togglePage } from "./pages";

/** The bar's left column: the station, the song or nothing. */
export function NowPlayingInfo() {
  const radio = usePlayerStore((s) => s.radio);
  const song = usePlayerStore((s) => s.current);
  if (radio) return <RadioInfo radio={radio} />;
  if (song) return <SongInfo song={song} />;
  return (
    <div className="flex items-center gap-3 text-muted">
      <CassetteTape size={28} />
      <span className="text-sm">Nothing playing</span>
    </div>
  );
}

function RadioInfo({ radio }: { radio: RadioState }) {
  const go = useAppStore((s) => s.go);
  const name = radio.station.name;
  return (
    <div className="flex min-w-0 items-center gap-3">
      <button type="button" aria-label="Open radio" title="Open radio" className="h-14 w-14 shrink-0" onClick={() => go({ name: "radio" })}>
        <StationArt station={radio.station} className="h-14 w-14" />
      </button>
      <div className="min-w-0">
        <div className="truncate text-sm font-semibold text-cream">{radio.title ?? name}</div>
        <div className="flex items-center gap-1 truncate text-xs text-muted">
          <Radio size={12} />
          <span className="truncate">{name}</span>
        </div>
      </div>
    </div>
  );
}

function SongInfo({ song }: { song: Song }) {
  const go = useAppStore((s) => s.go);
  const fav = useAppStore((s) => s.favs.get(song.id)) ?? song.favorite;
  const rating = useAppStore((s) => s.ratings.get(song.id)) ?? song.rating;
  const albumId = song.albumId;
  return (
    <div className="flex min-w-0 items-center gap-3">
      <button
        type="button"
        aria-label="Open cassette view"
        title="Open cassette view"
        className="h-14 w-14 shrink-0"
        onClick={() => togglePage("nowPlaying")}
      >
        <Artwork path={song.artworkPath} seed={song.albumId ?? song.id} name={song.album ?? song.title} className="h-14 w-14 rounded" />
      </button>
      <div className="min-w-0">
        {albumId !== null ? (
          <button
            type="button"
            className="block max-w-full truncate text-left text-sm font-semibold text-cream hover:underline"
            onClick={() => go({ name: "album", id: albumId })}
          >
            {song.title}
          </button>
        ) : (
          <div className="truncate text-sm font-semibold text-cream">{song.title}</div>
        )}
        <div className="truncate text-xs text-muted">
          {song.album ? `${song.artist} — ${song.album}` : song.artist}
        </div>
        <div className="mt-0.5 flex items-center gap-2">
          <StarRating value={rating} onChange={(stars) => void applyRating(song, stars)} size={12} />
          <IconButton
            label={fav ? "Remove from favourites" : "Add to favourites"}
            active={fav}
            className="h-6 w-6"
            onClick={() => void toggleFavourite(song)}
          >
            <Heart size={14} className={cx(fav && "fill-current")} />
          </IconButton>
        </div>
      </div>
    </div>
  );
}
