import { useCallback, useEffect, useRef, useState } from "react";
import { Music2, Shuffle } from "lucide-react";
import { api, Button, EmptyState, PageHeader, Play, Select, countNoun } from "../shared";
import { markFirstPageShown } from "../hooks/first-page";
import { player } from "../player/player";
import { useStored } from "../hooks/use-stored";
import { toastError, useAppStore } from "../stores/app-store";
import { VirtualSongList } from "../views/VirtualSongList";
import { INITIAL_ROWS } from "../views/visible-range";
import { SongPager } from "./song-pager";

const SORTS = [
  { value: "title", label: "Title" },
  { value: "artist", label: "Artist" },
  { value: "album", label: "Album" },
  { value: "year", label: "Year" },
  { value: "duration", label: "Length" },
  { value: "date_added", label: "Recently added" },
  { value: "play_count", label: "Most played" },
] as const;

/** Newest and most played come first; the other sorts ascend. */
export function sortDescending(sort: string): boolean {
  return sort === "date_added" || sort === "play_count";
}

export function SongsPage() {
  const [sort, setSort] = useStored("orvan.songSort", "title");
  const desc = sortDescending(sort);
  const version = useAppStore((s) => s.libraryVersion);
  const [count, setCount] = useState<number | null>(null);
  const [, redraw] = useState(0);
  // Until the list reports its range, the rows it draws first: their page is
  // asked for together with the count.
  const range = useRef<[number, number]>([0, INITIAL_ROWS]);
  const pager = useRef<SongPager | null>(null);
  const lastSort = useRef<string | null>(null);
  if (!pager.current) {
    pager.current = new SongPager(
      (o, l) => api.songs(sort, desc, o, l),
      () => {
        redraw((n) => n + 1);
        markFirstPageShown();
      },
    );
  }

  useEffect(() => {
    const p = pager.current!;
    const sortChanged = lastSort.current !== null && lastSort.current !== sort;
    lastSort.current = sort;
    p.reset((o, l) => api.songs(sort, desc, o, l), sortChanged);
    if (sortChanged) redraw((n) => n + 1);
    let live = true;
    api.songsCount().then(
      (n: number) => {
        if (live) setCount(n);
      },
      (e) => {
        if (live) toastError(e);
      },
    );
    p.want(range.current[0], range.current[1]);
    return () => {
      live = false;
    };
  }, [sort, desc, version]);

  useEffect(() => {
    pager.current!.want(range.current[0], range.current[1]);
  }, [count]);

  const onVisibleRange = useCallback((start: number, end: number) => {
    range.current = [start, end];
    pager.current!.want(start, end);
  }, []);
  const getSong = useCallback((i: number) => pager.current!.row(i), []);

  const playFrom = useCallback(
    async (start?: number, shuffle = false) => {
      try {
        const ids = await api.songIds(sort, desc);
        player.playIds(ids, start, { shuffle });
      } catch (e) {
        toastError(e);
      }
    },
    [sort, desc],
  );

  const playAt = useCallback((i: number) => void playFrom(i), [playFrom]);

  const usable = count !== null && count > 0;
  return (
    <div>
      <PageHeader
        eyebrow="Library"
        title="Songs"
        meta={count === null ? "\u00a0" : countNoun(count, "song")}
        actions={
          <>
            <Button variant="primary" disabled={!usable} onClick={() => void playFrom(0)}>
              <Play size={15} className="fill-current" /> Play
            </Button>
            <Button disabled={!usable} onClick={() => void playFrom(undefined, true)}>
              <Shuffle size={15} /> Shuffle
            </Button>
            <Select label="Sort songs" value={sort} onChange={setSort} options={SORTS} />
          </>
        }
      />
      {count === 0 ? (
        <EmptyState icon={<Music2 size={40} />} title="No songs yet" />
      ) : count === null ? null : (
        <VirtualSongList count={count} getSong={getSong} onPlay={playAt} onVisibleRange={onVisibleRange} showRating />
      )}
    </div>
  );
}
