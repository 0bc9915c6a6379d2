import { useEffect } from "react";
import { Artwork } from "../../shared";
import { usePlayerStore } from "../../player/player";
import { fetchMissingSongs } from "./fetch-songs";

export const UP_NEXT_COUNT = 5;

/** The next few queue entries under the deck while no panel is open. */
export function UpNext() {
  const index = usePlayerStore((s) => s.index);
  // The ids as text, so the list re-renders only when the next ids change.
  const key = usePlayerStore((s) => s.queue.slice(s.index + 1, s.index + 1 + UP_NEXT_COUNT).join(","));
  const songs = usePlayerStore((s) => s.songs);
  const ids = key === "" ? [] : key.split(",").map(Number);

  useEffect(() => {
    if (key !== "") fetchMissingSongs(key.split(",").map(Number));
  }, [key]);

  if (ids.length === 0) return null;
  return (
    <div className="mt-8 w-full max-w-[640px]">
      <h2 className="mb-2 text-[11px] font-semibold tracking-[0.18em] text-dim uppercase">Up next</h2>
      {ids.map((id, k) => {
        const song = songs.get(id);
        const position = index + 1 + k;
        return (
          <div
            key={position}
            className="flex h-12 items-center gap-3 rounded-lg px-2 text-sm select-none hover:bg-raised/60"
            onDoubleClick={() => usePlayerStore.getState().jump(position)}
          >
            {song ? (
              <Artwork path={song.artworkPath} seed={song.albumId ?? song.id} name={song.album} size={36} className="h-9 w-9 shrink-0 rounded" />
            ) : (
              <div className="h-9 w-9 shrink-0 rounded bg-raised" />
            )}
            <div className="min-w-0 flex-1">
              <div className="truncate text-cream">{song?.title ?? "…"}</div>
              <div className="truncate text-xs text-muted">{song?.artist ?? ""}</div>
            </div>
          </div>
        );
      })}
    </div>
  );
}
