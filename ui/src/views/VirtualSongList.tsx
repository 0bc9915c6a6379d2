import { memo, useCallback, useEffect, useId, useRef, useState } from "react";
import type { MouseEvent as ReactMouseEvent } from "react";
import { Clock, Ellipsis, Play } from "lucide-react";
import { Artwork, cx, formatTime } from "../shared";
import { useCurrentSongId, useIsPlaying } from "../player/player";
import { applyRating } from "../actions/song-actions";
import { openSongMenu } from "../menus/song-menu";
import { startSongDrag } from "../drag/start-song-drag";
import { useAppStore } from "../stores/app-store";
import type { MenuItem } from "../stores/app-store";
import { useRowTarget } from "../stores/drag-store";
import type { Song } from "../api/records";
import { PlayingIndicator } from "./PlayingIndicator";
import { FavouriteButton } from "./FavouriteButton";
import { RowStarRating } from "./StarRating";
import { SETTLE_MS, useVisibleRange } from "./use-visible-range";
import { initialRows, ROW_HEIGHT } from "./visible-range";

export interface VirtualSongListProps {
  count: number;
  getSong: (index: number) => Song | undefined;
  onPlay: (index: number) => void;
  onVisibleRange?: (start: number, end: number) => void;
  showTrack?: boolean;
  showAlbum?: boolean;
  showRating?: boolean;
  extraMenu?: (song: Song, index: number) => MenuItem[];
  onMove?: (from: number, to: number) => void;
  /** The row shown a third of the way down when the list opens. */
  openAt?: number;
}

function columns(showAlbum: boolean, showRating: boolean): string {
  return ["2.75rem", "5fr", "3fr", showAlbum && "3fr", showRating && "5.5rem", "2rem", "3.5rem", "2rem"].filter(Boolean).join(" ");
}

interface RowProps {
  song: Song | undefined;
  index: number;
  current: boolean;
  playing: boolean;
  selected: boolean;
  target: boolean;
  list: string;
  grid: string;
  showTrack: boolean;
  showAlbum: boolean;
  showRating: boolean;
  /** Rows flying by in a fast scroll draw only their text (no picture asked for, no controls). */
  flying: boolean;
  onPlay: (index: number) => void;
  onSelect: (index: number) => void;
  extraMenu?: (song: Song, index: number) => MenuItem[];
  onMove?: (from: number, to: number) => void;
}

const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

const Row = memo(function Row(p: RowProps) {
  const { song, index } = p;
  const fav = useAppStore((s) => (song ? (s.favs.get(song.id) ?? song.favorite) : false));
  const stars = useAppStore((s) => (song ? (s.ratings.get(song.id) ?? song.rating) : 0));
  // Each row is laid out and painted on its own: a row coming into view does not
  // make the browser lay out the rows around it again.
  const style = { top: index * ROW_HEIGHT, height: ROW_HEIGHT, gridTemplateColumns: p.grid, contain: "strict" };
  if (!song || p.flying) {
    // A row still loading, or gone before it could be used in a fast scroll: the
    // row's text only (or bars in its place), its controls once the list
    // settles. Both draw the same elements, so a loading row that gets its song
    // only has its text changed.
    const bar = (width: string) => (song ? "" : ` h-2.5 ${width} rounded bg-raised`);
    return (
      <div className="absolute inset-x-0 grid items-center gap-3 px-4 text-sm select-none" style={style} data-row-index={index} data-list={p.list}>
        <span className="text-center text-xs text-dim tabular-nums">{song ? (p.showTrack ? (song.trackNumber ?? "–") : index + 1) : ""}</span>
        <span className="flex min-w-0 items-center gap-3">
          {p.showTrack ? null : <span className="h-8 w-8 shrink-0 rounded bg-raised" />}
          <span className={"truncate text-cream" + bar("w-2/3")}>{song?.title ?? ""}</span>
        </span>
        <span className={"truncate text-muted" + bar("w-1/2")}>{song?.artist ?? ""}</span>
        {p.showAlbum ? <span className="truncate text-muted">{song?.album ?? ""}</span> : null}
        {p.showRating ? <span /> : null}
        <span />
        <span className="text-right text-xs text-dim tabular-nums">{song ? formatTime(song.duration) : ""}</span>
      </div>
    );
  }
  const menu = (x: number, y: number) => openSongMenu(x, y, song, { extra: p.extraMenu?.(song, index) });
  const number = p.showTrack ? (song.trackNumber ?? "–") : index + 1;
  const albumId = song.albumId;
  return (
    <div
      role="row"
      data-row-index={index}
      data-list={p.list}
      aria-selected={p.selected}
      className={cx(
        "group absolute inset-x-0 grid items-center gap-3 rounded-lg px-4 text-sm select-none",
        p.selected ? "bg-raised" : "hover:bg-raised/60",
        p.target && "ring-2 ring-amber ring-inset",
      )}
      style={style}
      onClick={() => p.onSelect(index)}
      onDoubleClick={() => p.onPlay(index)}
      onContextMenu={(e) => {
        e.preventDefault();
        p.onSelect(index);
        menu(e.clientX, e.clientY);
      }}
      onPointerDown={(e) => startSongDrag(e, [song], { list: p.list, from: index, onReorder: p.onMove })}
    >
      <div className="relative flex items-center justify-center text-xs text-dim tabular-nums">
        <span className="group-hover:invisible">
          {p.current ? <PlayingIndicator playing={p.playing} className="text-amber" /> : number}
        </span>
        <button
          type="button"
          aria-label={`Play ${song.title}`}
          className="absolute inset-0 hidden items-center justify-center text-cream group-hover:flex"
          onClick={(e) => {
            stop(e);
            p.onPlay(index);
          }}
          onDoubleClick={stop}
          onPointerDown={stop}
        >
          <Play size={14} className="fill-current" />
        </button>
      </div>
      <div className="flex min-w-0 items-center gap-3">
        {p.showTrack ? null : (
          <Artwork path={song.artworkPath} seed={song.albumId ?? song.id} name={song.album} size={32} className="h-8 w-8 shrink-0 rounded" />
        )}
        <span className={cx("truncate", p.current ? "font-medium text-amber" : "text-cream")}>{song.title}</span>
      </div>
      <span className="truncate text-muted">{song.artist}</span>
      {p.showAlbum ? (
        <button
          type="button"
          className="truncate text-left text-muted hover:text-cream hover:underline"
          onClick={(e) => {
            stop(e);
            if (albumId !== null) useAppStore.getState().go({ name: "album", id: albumId });
          }}
          onDoubleClick={stop}
          onPointerDown={stop}
        >
          {song.album ?? ""}
        </button>
      ) : null}
      {p.showRating ? <RowStarRating value={stars} onChange={(n) => void applyRating(song, n)} size={12} /> : null}
      <FavouriteButton song={song} fav={fav} className="flex items-center justify-center" />
      <span className="text-right text-xs text-dim tabular-nums">{formatTime(song.duration)}</span>
      <button
        type="button"
        aria-label="More"
        className="flex items-center justify-center text-dim hover:text-cream"
        onClick={(e: ReactMouseEvent<HTMLButtonElement>) => {
          stop(e);
          const r = e.currentTarget.getBoundingClientRect();
          menu(r.left - 180, r.bottom + 4);
        }}
        onDoubleClick={stop}
        onPointerDown={stop}
      >
        <Ellipsis size={16} />
      </button>
    </div>
  );
});

/**
 * True while the list scrolls so fast that most rows are new at each step (the
 * rows are gone before a picture could load), until it has settled a moment.
 */
export function useFlying(start: number, end: number): boolean {
  const [flying, setFlying] = useState(false);
  const last = useRef(start);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // Rows that were never on screen did not fly by: where the list opens (at the
  // top or further down) it draws in full from its first frame.
  const shown = useRef(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => (shown.current = true));
    return () => cancelAnimationFrame(frame);
  }, []);
  useEffect(() => {
    const jump = Math.abs(start - last.current);
    last.current = start;
    if (!shown.current || jump * 2 < Math.max(1, end - start)) return;
    setFlying(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setFlying(false), SETTLE_MS);
  }, [start, end]);
  useEffect(() => () => clearTimeout(timer.current), []);
  return flying;
}

/** The song table: draws only the rows in view, placed in a body of the full height. */
export function VirtualSongList({
  count,
  getSong,
  onPlay,
  onVisibleRange,
  showTrack = false,
  showAlbum = true,
  showRating = false,
  extraMenu,
  onMove,
  openAt,
}: VirtualSongListProps) {
  const list = useId();
  const body = useRef<HTMLDivElement>(null);
  // A fast scroll draws only the rows in view, and those as text (fast).
  const [start, end, fast] = useVisibleRange(body, count, ROW_HEIGHT, initialRows(), { onRange: onVisibleRange, openAt });
  const [selected, setSelected] = useState(-1);
  const currentId = useCurrentSongId();
  const playing = useIsPlaying();
  const target = useRowTarget(list);
  const grid = columns(showAlbum, showRating);
  const onSelect = useCallback((i: number) => setSelected(i), []);
  const flying = useFlying(start, end) || fast;

  // Rows are keyed by their slot in the window, so a row scrolled out hands its
  // elements to the row scrolled in: scrolling updates text instead of
  // building and dropping whole rows.
  const slots = Math.max(1, end - start);
  const rows = [];
  for (let i = start; i < end; i++) {
    const song = getSong(i);
    const current = song !== undefined && song.id === currentId;
    rows.push(
      <Row
        key={i % slots}
        song={song}
        index={i}
        current={current}
        playing={current && playing}
        selected={selected === i}
        target={target === i}
        list={list}
        grid={grid}
        showTrack={showTrack}
        showAlbum={showAlbum}
        showRating={showRating}
        flying={flying}
        onPlay={onPlay}
        onSelect={onSelect}
        extraMenu={extraMenu}
        onMove={onMove}
      />,
    );
  }

  return (
    <div className="px-4 pb-8" role="table">
      <div
        role="row"
        className="sticky top-0 z-10 grid h-9 items-center gap-3 border-b border-line bg-ink px-4 text-[11px] font-semibold tracking-wider text-dim uppercase"
        style={{ gridTemplateColumns: grid }}
      >
        <span className="text-center">#</span>
        <span>Title</span>
        <span>Artist</span>
        {showAlbum ? <span>Album</span> : null}
        {showRating ? <span>Rating</span> : null}
        <span />
        <span className="flex justify-end">
          <Clock size={13} aria-label="Length" />
        </span>
        <span />
      </div>
      <div ref={body} className="relative" style={{ height: count * ROW_HEIGHT }} data-song-list="">
        {rows}
      </div>
    </div>
  );
}
