import { Artwork, Play } from "../../shared";
import { player } from "../../player/player";
import { useAppStore } from "../../stores/app-store";
import type { Song } from "../../api/records";
import type { TopItem, TopSong } from "../../shared";
export type { TopItem, TopSong };

function PlaysBar({ plays, most }: { plays: number; most: number }) {
  const width = Math.max(2, (plays / Math.max(most, 1)) * 100) * 0.82;
  return (
    <span className="mt-1 flex items-center gap-2">
      <span className="h-1.5 rounded-full bg-amber" style={{ width: `${width}%` }} />
      <span className="text-xs text-muted tabular-nums">{plays.toLocaleString()}</span>
    </span>
  );
}

/** Numbered artists, music directors or albums; each opens its page. */
export function TopItemList({ items, route, empty }: { items: TopItem[]; route: "artist" | "composer" | "album"; empty: string }) {
  if (items.length === 0) return <p className="text-sm text-dim">{empty}</p>;
  const most = items[0]?.plays ?? 1;
  return (
    <ol className="flex flex-col gap-1">
      {items.map((item, i) => (
        <li key={item.id}>
          <button
            type="button"
            className="flex w-full items-center gap-3 rounded-lg px-2 py-1.5 text-left hover:bg-raised"
            onClick={() => useAppStore.getState().go({ name: route, id: item.id })}
          >
            <span className="w-5 text-right text-xs text-dim tabular-nums">{i + 1}</span>
            <Artwork path={item.artworkPath} seed={item.id} name={item.name} size={36} className="h-9 w-9 shrink-0 rounded" />
            <span className="min-w-0 flex-1">
              <span className="block truncate text-sm text-cream">{item.name}</span>
              <PlaysBar plays={item.plays} most={most} />
            </span>
          </button>
        </li>
      ))}
    </ol>
  );
}

/** Numbered songs; a click plays the list from that song. */
export function TopSongList({ songs, plays }: { songs: Song[]; plays?: number[] }) {
  const most = plays && plays.length > 0 ? Math.max(...plays) : 1;
  return (
    <ol className="flex flex-col gap-1">
      {songs.map((song, i) => (
        <li key={`${song.id}:${i}`}>
          <button
            type="button"
            className="group flex w-full items-center gap-3 rounded-lg px-2 py-1.5 text-left hover:bg-raised"
            onClick={() => player.playSongs(songs, i, { shuffle: false })}
          >
            <span className="w-5 text-right text-xs text-dim tabular-nums">
              <span className="group-hover:hidden">{i + 1}</span>
              <Play size={12} className="hidden fill-current text-cream group-hover:inline" />
            </span>
            <Artwork path={song.artworkPath} seed={song.albumId ?? song.id} name={song.album} size={36} className="h-9 w-9 shrink-0 rounded" />
            <span className="min-w-0 flex-1">
              <span className="block truncate text-sm text-cream">{song.title}</span>
              {plays ? <PlaysBar plays={plays[i]} most={most} /> : <span className="block truncate text-xs text-muted">{song.artist}</span>}
            </span>
          </button>
        </li>
      ))}
    </ol>
  );
}

