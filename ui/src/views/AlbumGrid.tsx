import { memo, useLayoutEffect, useRef, useState } from "react";
import { api, Artwork, Cassette, cx } from "../shared";
import { useCurrentAlbumId, useIsPlaying } from "../player/player";
import { openSongMenu } from "../menus/song-menu";
import { toastError, useAppStore } from "../stores/app-store";
import type { Album, AlbumDetail } from "../api/records";
import { CardPlayButton } from "./CardPlayButton";
import { gridLayout, GAP_X } from "./grid-layout";
import { playAlbum } from "./play-album";
import { useVisibleRange } from "./use-visible-range";

export type GridMode = "covers" | "cassettes";

export function albumSubtitle(album: Album): string {
  return album.year ? `${album.artist} · ${album.year}` : album.artist;
}

async function albumMenu(album: Album, x: number, y: number) {
  try {
    const detail: AlbumDetail = await api.album(album.id);
    if (detail.songs.length > 0) openSongMenu(x, y, detail.songs[0], { songs: detail.songs, name: detail.album.name });
  } catch (e) {
    toastError(e);
  }
}

interface CardProps {
  album: Album;
  mode: GridMode;
  current: boolean;
  spinning: boolean;
  left: number;
  top: number;
  width: number;
  height: number;
  /** Cards coming into view in a fast scroll ask for their pictures once it settles. */
  fast: boolean;
}

function sameCard(a: CardProps, b: CardProps): boolean {
  const x = a.album;
  const y = b.album;
  return (
    a.mode === b.mode &&
    a.current === b.current &&
    a.spinning === b.spinning &&
    a.left === b.left &&
    a.top === b.top &&
    a.width === b.width &&
    a.height === b.height &&
    a.fast === b.fast &&
    (x === y ||
      (x.id === y.id && x.name === y.name && x.artist === y.artist && x.year === y.year && x.artworkPath === y.artworkPath))
  );
}

const AlbumCard = memo(function AlbumCard({ album, mode, current, spinning, left, top, width, height, fast }: CardProps) {
  // A card that has shown its picture keeps it while the grid scrolls on.
  const [settled, setSettled] = useState(!fast);
  if (!fast && !settled) setSettled(true);
  const artwork = settled ? album.artworkPath : null;
  return (
    <div
      className="group absolute cursor-pointer"
      style={{ left, top, width, height }}
      data-album-card={album.id}
      onClick={() => useAppStore.getState().go({ name: "album", id: album.id })}
      onContextMenu={(e) => {
        e.preventDefault();
        void albumMenu(album, e.clientX, e.clientY);
      }}
    >
      <div className="relative">
        {mode === "cassettes" ? (
          <div className="transition-transform group-hover:-translate-y-1">
            <Cassette title={album.name} subtitle={albumSubtitle(album)} seed={album.id} artwork={artwork} spinning={spinning} />
          </div>
        ) : (
          <Artwork path={artwork} seed={album.id} name={album.name} size={width} className="aspect-square w-full rounded-lg shadow-lg" />
        )}
        <CardPlayButton label={`Play ${album.name}`} onPlay={() => void playAlbum(album.id)} />
      </div>
      {mode === "covers" ? (
        <div className="mt-2 h-10 min-w-0">
          <div className={cx("truncate text-sm font-medium", current ? "text-amber" : "text-cream")}>{album.name}</div>
          <div className="truncate text-xs text-muted">{albumSubtitle(album)}</div>
        </div>
      ) : null}
    </div>
  );
}, sameCard);

/**
 * Album cards in rows; only the rows near the view exist, and a card is drawn
 * again only when its own album, place or playing state changes.
 */
export function AlbumGrid({ albums, mode = "covers" }: { albums: Album[]; mode?: GridMode }) {
  const body = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = body.current;
    if (!el) return;
    setWidth(el.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const layout = gridLayout(width, mode);
  const rowCount = Math.ceil(albums.length / layout.columns);
  const [startRow, endRow, fast] = useVisibleRange(body, rowCount, layout.rowPitch, 6, { overscan: 2 });
  const currentAlbum = useCurrentAlbumId();
  const playing = useIsPlaying();

  const cards = [];
  const first = startRow * layout.columns;
  const last = Math.min(albums.length, endRow * layout.columns);
  if (width > 0) {
    for (let i = first; i < last; i++) {
      const album = albums[i];
      const col = i % layout.columns;
      const row = Math.floor(i / layout.columns);
      const current = album.id === currentAlbum;
      cards.push(
        <AlbumCard
          key={album.id}
          album={album}
          mode={mode}
          current={current}
          spinning={current && playing}
          left={col * (layout.cardWidth + GAP_X)}
          top={row * layout.rowPitch}
          width={layout.cardWidth}
          height={layout.cardHeight}
          fast={fast}
        />,
      );
    }
  }
  return (
    <div ref={body} className="relative" style={{ height: Math.max(0, rowCount * layout.rowPitch - (rowCount > 0 ? 28 : 0)) }} data-album-grid="">
      {cards}
    </div>
  );
}
