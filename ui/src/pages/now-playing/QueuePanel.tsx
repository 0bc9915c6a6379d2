import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Play, X } from "lucide-react";
import { Artwork, Button, cx, formatTime } from "../../shared";
import { usePlayerStore } from "../../player/player";
import { openSongMenu } from "../../menus/song-menu";
import { useAppStore } from "../../stores/app-store";
import type { Song } from "../../api/records";
import { PlayingIndicator } from "../../views/PlayingIndicator";
import { useFlying } from "../../views/VirtualSongList";
import { fetchMissingSongs } from "./fetch-songs";
import { ASSUMED_HEIGHT, QUEUE_ROW, queueLine, queueRange, scrollForIndex, timeLeft } from "./queue-rows";
import { asTape, tapeHolds } from "./tape";

interface QueueRowProps {
  position: number;
  song: Song | undefined;
  current: boolean;
  past: boolean;
  playing: boolean;
  sideLabel: string | null;
  /** Rows flying by in a fast scroll draw a plain tile and ask for no picture. */
  flying: boolean;
}

const QueueRow = memo(function QueueRow({ position, song, current, past, playing, sideLabel, flying }: QueueRowProps) {
  const title = song?.title ?? "…";
  const play = () => usePlayerStore.getState().jump(position);
  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={song ? `Play ${song.title}` : "Loading"}
      data-queue-row={position}
      className={cx(
        "group absolute inset-x-2 flex h-12 items-center gap-3 rounded-lg px-2 text-sm outline-none select-none focus-visible:ring-2 focus-visible:ring-amber",
        current ? "bg-amber/10" : "hover:bg-raised/60",
        past && "opacity-55",
      )}
      style={{ top: position * QUEUE_ROW + 2 }}
      onClick={() => {
        if (!current) play();
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          play();
        }
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        if (!song) return;
        const extra = current
          ? []
          : [{ label: "Remove from Queue", danger: true, icon: <X size={15} />, onSelect: () => usePlayerStore.getState().removeAt(position) }];
        openSongMenu(e.clientX, e.clientY, song, { extra });
      }}
    >
      <div className="relative h-10 w-10 shrink-0">
        {song && !flying ? (
          <Artwork path={song.artworkPath} seed={song.albumId ?? song.id} name={song.album} size={40} className="h-10 w-10 rounded" />
        ) : (
          <div className="h-10 w-10 rounded bg-raised" />
        )}
        {current ? (
          <div className="absolute inset-0 flex items-center justify-center rounded bg-black/50">
            <PlayingIndicator playing={playing} className="text-amber" />
          </div>
        ) : (
          <div className="absolute inset-0 hidden items-center justify-center rounded bg-black/50 text-cream group-hover:flex">
            <Play size={14} className="fill-current" />
          </div>
        )}
      </div>
      <div className="min-w-0 flex-1">
        <div className={cx("truncate", current ? "font-medium text-amber" : "text-cream")}>{title}</div>
        <div className="truncate text-xs text-muted">
          {sideLabel ? `Side ${sideLabel} · ` : ""}
          {song?.artist ?? ""}
        </div>
      </div>
      <span className={cx("w-10 text-right text-xs text-dim tabular-nums", !current && "group-hover:hidden")}>
        {song ? formatTime(song.duration) : ""}
      </span>
      {current ? null : (
        <button
          type="button"
          aria-label="Remove from queue"
          title="Remove from queue"
          className="hidden w-10 items-center justify-center text-dim group-hover:flex hover:text-cream"
          onClick={(e) => {
            e.stopPropagation();
            usePlayerStore.getState().removeAt(position);
          }}
        >
          <X size={15} />
        </button>
      )}
    </div>
  );
});

/** The queue beside the cassette: every entry, drawing only the rows in view. */
export function QueuePanel({ onHide, className }: { onHide: () => void; className?: string }) {
  const queue = usePlayerStore((s) => s.queue);
  const index = usePlayerStore((s) => s.index);
  const songs = usePlayerStore((s) => s.songs);
  const playing = usePlayerStore((s) => s.isPlaying);
  const tape = asTape(usePlayerStore((s) => s.tape));
  const clearUpcoming = usePlayerStore((s) => s.clearUpcoming);
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ offset: 0, height: ASSUMED_HEIGHT });

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () =>
      setView((v) => {
        const next = { offset: el.scrollTop, height: el.clientHeight || ASSUMED_HEIGHT };
        return v.offset === next.offset && v.height === next.height ? v : next;
      });
    measure();
    el.addEventListener("scroll", measure, { passive: true });
    const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(measure) : null;
    sizes?.observe(el);
    return () => {
      el.removeEventListener("scroll", measure);
      sizes?.disconnect();
    };
  }, []);

  // The current row comes into view whenever the player moves on.
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const to = scrollForIndex(index, el.scrollTop, el.clientHeight || ASSUMED_HEIGHT);
    if (to !== null) el.scrollTo({ top: to, behavior: "smooth" });
  }, [index]);

  const [start, end] = queueRange(view.offset, view.height, queue.length);
  const flying = useFlying(start, end);
  useEffect(() => {
    fetchMissingSongs(queue.slice(start, end));
  }, [queue, start, end]);

  const following = queue.length - index - 1;
  // Rows are keyed by their slot in the window, so a row scrolled out hands its
  // elements to the row scrolled in.
  const slots = Math.max(1, end - start);
  const rows = [];
  for (let i = start; i < end; i++) {
    const sideLabel =
      tapeHolds(tape, queue, i) && (i === 0 || tape.sides[i - 1] !== tape.sides[i]) ? tape.sides[i] : null;
    rows.push(
      <QueueRow
        key={i % slots}
        position={i}
        song={songs.get(queue[i])}
        current={i === index}
        past={i < index}
        playing={i === index && playing}
        sideLabel={sideLabel}
        flying={flying}
      />,
    );
  }

  return (
    <section aria-label="Queue" className={cx("flex min-h-[20rem] flex-col rounded-2xl border border-line bg-panel/80", className)}>
      <div className="border-b border-line px-4 py-3">
        <div className="flex items-start gap-1">
          <button
            type="button"
            className="line-clamp-2 min-w-0 flex-1 text-left font-display text-base leading-snug font-semibold break-words text-cream hover:text-amber hover:underline"
            onClick={() => useAppStore.getState().go({ name: "queue" })}
          >
            {tape ? tape.label : "Up Next"}
          </button>
          {following > 0 ? (
          <Button variant="ghost" className="h-7 px-3 text-xs" title="Remove every song after this one" onClick={clearUpcoming}>
            Clear
          </Button>
        ) : null}
          <Button variant="ghost" className="h-7 px-3 text-xs" onClick={onHide}>
            Hide queue
          </Button>
        </div>
        <div className="mt-0.5 text-xs text-muted">{queueLine(queue.length, index, timeLeft(queue, index, songs))}</div>
      </div>
      <div ref={scroller} className="min-h-0 flex-1 overflow-y-auto" data-queue-scroll="">
        <div className="relative" style={{ height: queue.length * QUEUE_ROW + 8 }}>
          {rows}
        </div>
      </div>
    </section>
  );
}
