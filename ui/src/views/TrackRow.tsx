import { Ellipsis, Play } from "lucide-react";
import { cx, formatMinutes, formatTime } from "../shared";
import { openSongMenu } from "../menus/song-menu";
import { useAppStore } from "../stores/app-store";
import type { Song } from "../api/records";
import { FavouriteButton } from "./FavouriteButton";
import { PlayingIndicator } from "./PlayingIndicator";

export interface TrackRowProps {
  song: Song;
  n: number;
  playing: boolean | null;
  onPlay: () => void;
}

const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

/** A 48 px track row of a cassette side. */
export function TrackRow({ song, n, playing, onPlay }: TrackRowProps) {
  const fav = useAppStore((s) => s.favs.get(song.id) ?? song.favorite);
  const current = playing !== null;
  return (
    <div
      className="group flex h-12 items-center gap-3 rounded-lg px-3 text-sm hover:bg-raised/60"
      onDoubleClick={onPlay}
      onContextMenu={(e) => {
        e.preventDefault();
        openSongMenu(e.clientX, e.clientY, song);
      }}
    >
      <div className="relative flex w-6 justify-center text-xs text-dim tabular-nums">
        <span className="group-hover:invisible">
          {current ? <PlayingIndicator playing={playing} className="text-amber" /> : String(n).padStart(2, "0")}
        </span>
        <button
          type="button"
          aria-label={`Play ${song.title}`}
          className="absolute inset-0 hidden items-center justify-center text-cream group-hover:flex"
          onClick={(e) => {
            stop(e);
            onPlay();
          }}
          onDoubleClick={stop}
        >
          <Play size={13} className="fill-current" />
        </button>
      </div>
      <div className="min-w-0 flex-1">
        <div className={cx("truncate", current ? "font-medium text-amber" : "text-cream")}>{song.title}</div>
        <div className="truncate text-xs text-muted">{song.artist}</div>
      </div>
      <FavouriteButton song={song} fav={fav} />
      <span className="w-12 text-right text-xs text-dim tabular-nums">{formatTime(song.duration)}</span>
      <button
        type="button"
        aria-label="More"
        className="text-dim hover:text-cream"
        onClick={(e) => {
          stop(e);
          const r = e.currentTarget.getBoundingClientRect();
          openSongMenu(r.left - 180, r.bottom + 4, song);
        }}
        onDoubleClick={stop}
      >
        <Ellipsis size={16} />
      </button>
    </div>
  );
}

export interface SideListProps {
  label: "A" | "B";
  songs: Song[];
  offset: number;
  playingIndex: number;
  isPlaying: boolean;
  onPlay: (index: number) => void;
}

/** One cassette side: its heading and length, and a track row per song. */
export function SideList({ label, songs, offset, playingIndex, isPlaying, onPlay }: SideListProps) {
  if (songs.length === 0) return null;
  const length = songs.reduce((sum, s) => sum + s.duration, 0);
  return (
    <div className="min-w-0 flex-1">
      <div className="mb-2 flex items-center gap-3 px-3">
        <span className="flex h-7 w-7 items-center justify-center rounded-full bg-cream font-display text-sm font-bold text-ink">{label}</span>
        <span className="text-xs font-semibold tracking-widest text-muted">SIDE {label}</span>
        <span className="text-xs text-dim">{formatMinutes(length)}</span>
        <button type="button" className="ml-auto text-xs text-amber hover:underline" onClick={() => onPlay(offset)}>
          Play side {label}
        </button>
      </div>
      <div className="mb-2 border-t border-dashed border-line" />
      {songs.map((song, i) => (
        <TrackRow
          key={`${song.id}-${i}`}
          song={song}
          n={offset + i + 1}
          playing={playingIndex === offset + i ? isPlaying : null}
          onPlay={() => onPlay(offset + i)}
        />
      ))}
    </div>
  );
}
