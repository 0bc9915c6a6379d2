import { ArrowDown, ArrowLeftRight, ArrowUp, Ellipsis, Trash2 } from "lucide-react";
import { cx, formatTime, IconButton, Play } from "../../shared";
import { useCurrentSongId, useIsPlaying } from "../../player/player";
import { openSongMenu } from "../../menus/song-menu";
import { PlayingIndicator } from "../../views/PlayingIndicator";
import { sideDuration, sideStatus } from "../../playlists/mixtape";
import type { SideName, TapeEntry } from "../../playlists/mixtape";

export interface SideActions {
  play: (position: number) => void;
  move: (side: SideName, index: number, delta: -1 | 1) => void;
  flip: (side: SideName, index: number) => void;
  remove: (entry: TapeEntry) => void;
}

/** One side of the tape: its length against the capacity and its songs. */
export function TapeSideColumn({
  side,
  entries,
  offset,
  capacity,
  color,
  actions,
}: {
  side: SideName;
  entries: TapeEntry[];
  offset: number;
  capacity: number;
  color: string;
  actions: SideActions;
}) {
  const current = useCurrentSongId();
  const playing = useIsPlaying();
  const status = sideStatus(sideDuration(entries), capacity);
  const other = side === "A" ? "B" : "A";
  return (
    <section className="min-w-0 flex-1" aria-label={`Side ${side}`} data-tape-side={side}>
      <div className="flex items-baseline justify-between gap-3">
        <h2 className="font-display text-sm font-bold tracking-[0.2em]" style={{ color }}>
          SIDE {side}
        </h2>
        <span className={cx("text-xs tabular-nums", status.over ? "text-tape" : "text-muted")} data-side-status="">
          {status.text}
        </span>
      </div>
      <div className="mt-2 h-1.5 overflow-hidden rounded-full bg-raised">
        <div className={cx("h-full rounded-full", status.over ? "bg-tape" : "bg-amber")} style={{ width: `${status.fill}%` }} />
      </div>
      {entries.length === 0 ? (
        <p className="mt-4 text-sm text-dim">{side === "A" ? "Side A is blank." : "Side B is blank. Songs move here once Side A is full."}</p>
      ) : (
        <ol className="mt-3">
          {entries.map((entry, i) => {
            const { song } = entry;
            const isCurrent = song.id === current;
            const position = offset + i;
            return (
              <li
                key={entry.entryId}
                className="group flex items-center gap-3 rounded-lg px-2 py-1.5 hover:bg-raised focus-within:bg-raised"
                data-tape-row=""
                onDoubleClick={() => actions.play(position)}
                onContextMenu={(e) => {
                  e.preventDefault();
                  openSongMenu(e.clientX, e.clientY, song);
                }}
              >
                <span className="w-6 shrink-0 text-center text-xs text-dim tabular-nums">
                  {isCurrent ? <PlayingIndicator playing={playing} /> : position + 1}
                </span>
                <span className="min-w-0 flex-1">
                  <span className={cx("block truncate text-sm", isCurrent ? "text-amber" : "text-cream")}>{song.title}</span>
                  <span className="block truncate text-xs text-muted">{song.artist}</span>
                </span>
                <span className="hidden shrink-0 items-center group-focus-within:flex group-hover:flex">
                  <IconButton label="Play from here" onClick={() => actions.play(position)}>
                    <Play size={14} />
                  </IconButton>
                  <IconButton label="Move up" disabled={i === 0} onClick={() => actions.move(side, i, -1)}>
                    <ArrowUp size={14} />
                  </IconButton>
                  <IconButton label="Move down" disabled={i === entries.length - 1} onClick={() => actions.move(side, i, 1)}>
                    <ArrowDown size={14} />
                  </IconButton>
                  <IconButton label={`Move to Side ${other}`} onClick={() => actions.flip(side, i)}>
                    <ArrowLeftRight size={14} />
                  </IconButton>
                  <IconButton label="Remove from mixtape" onClick={() => actions.remove(entry)}>
                    <Trash2 size={14} />
                  </IconButton>
                </span>
                <span className="w-12 shrink-0 text-right text-xs text-muted tabular-nums">{formatTime(song.duration)}</span>
                <IconButton
                  label="More"
                  onClick={(e) => {
                    const r = e.currentTarget.getBoundingClientRect();
                    openSongMenu(r.left, r.bottom + 4, song);
                  }}
                >
                  <Ellipsis size={15} />
                </IconButton>
              </li>
            );
          })}
        </ol>
      )}
    </section>
  );
}
