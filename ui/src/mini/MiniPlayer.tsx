import { useEffect, useState } from "react";
import { api, Artwork, Cassette, IconButton, Pause, Play, SkipBack, SkipForward, Slider, X, createLucideIcon, cx, formatTime } from "../shared";
import type { PlayerStatePayload } from "../player/state-payload";
import { sendCommand, usePlayerState } from "./use-player-state";

const Expand = createLucideIcon("expand", [
  ["path", { d: "M15 3h6v6", key: "a" }],
  ["path", { d: "M9 21H3v-6", key: "b" }],
  ["path", { d: "M21 3l-7 7", key: "c" }],
  ["path", { d: "M3 21l7-7", key: "d" }],
]);

function quietly(call: () => Promise<unknown>) {
  call().catch(() => {});
}

/** The mini window: what plays in the main window, with its transport. */
export function MiniPlayer() {
  const state = usePlayerState();
  useEffect(() => {
    document.body.classList.add("mini");
    return () => document.body.classList.remove("mini");
  }, []);

  const playing = state?.isPlaying ?? false;
  const radio = state?.radio ?? false;
  const canPlay = Boolean(state?.hasQueue);

  return (
    <div
      data-window="mini"
      data-drag-region=""
      className="flex h-full w-full select-none items-center gap-3 rounded-[12px] border border-line bg-panel px-3"
    >
      <MiniArt state={state} />
      <div className="flex min-w-0 flex-1 flex-col gap-1" data-drag-region="">
        <div className="flex items-start gap-1" data-drag-region="">
          <div className="min-w-0 flex-1" data-drag-region="">
            <div className="truncate text-sm font-semibold text-cream" data-drag-region="">
              {state?.title ?? "Nothing playing"}
            </div>
            <div className="truncate text-xs text-muted" data-drag-region="">
              {state?.artist ?? "Orvanta"}
            </div>
          </div>
          <button
            type="button"
            aria-label="Show Orvanta"
            title="Show Orvanta"
            className="inline-flex h-6 w-6 items-center justify-center rounded text-muted hover:text-cream"
            onClick={() => quietly(api.showMainWindow)}
          >
            <Expand size={14} />
          </button>
          <button
            type="button"
            aria-label="Close mini player"
            title="Close"
            className="inline-flex h-6 w-6 items-center justify-center rounded text-muted hover:text-cream"
            onClick={() => quietly(api.toggleMiniPlayer)}
          >
            <X size={14} />
          </button>
        </div>
        <div className="flex items-center justify-center gap-2">
          <IconButton label="Previous" disabled={!canPlay || radio} onClick={() => sendCommand("prev")}>
            <SkipBack size={16} />
          </IconButton>
          <button
            type="button"
            aria-label={playing ? "Pause" : "Play"}
            title={playing ? "Pause" : "Play"}
            disabled={!canPlay}
            onClick={() => sendCommand("toggle")}
            className="inline-flex h-8 w-8 items-center justify-center rounded-full bg-cream text-ink disabled:opacity-30"
          >
            {playing ? <Pause size={16} /> : <Play size={16} />}
          </button>
          <IconButton label="Next" disabled={!canPlay || radio} onClick={() => sendCommand("next")}>
            <SkipForward size={16} />
          </IconButton>
        </div>
        {radio ? <MiniLive playing={playing} position={state?.position ?? 0} /> : <MiniSeek state={state} />}
      </div>
    </div>
  );
}

function MiniArt({ state }: { state: PlayerStatePayload | null }) {
  if (state?.title) {
    const seed = state.albumId ?? state.songId ?? (state.radio ? 7 : 1);
    return (
      <div className="pointer-events-none w-[112px] shrink-0">
        <Cassette
          title={state.album ?? state.title}
          seed={seed}
          spinning={state.isPlaying}
          progress={state.duration > 0 ? state.position / state.duration : 0}
          artwork={state.artworkPath}
        />
      </div>
    );
  }
  return (
    <div className="pointer-events-none aspect-[400/256] w-[112px] shrink-0 overflow-hidden rounded">
      <Artwork seed={1} name="♪" className="h-full w-full" />
    </div>
  );
}

function MiniLive({ playing, position }: { playing: boolean; position: number }) {
  return (
    <div className="flex items-center justify-center gap-1 text-xs text-muted" data-drag-region="">
      <span className={cx("inline-block h-2 w-2 rounded-full", playing ? "bg-tape" : "bg-dim")} />
      <span>{` LIVE · ${formatTime(position)}`}</span>
    </div>
  );
}

function MiniSeek({ state }: { state: PlayerStatePayload | null }) {
  const [drag, setDrag] = useState<number | null>(null);
  const duration = state?.duration ?? 0;
  const position = state?.position ?? 0;
  return (
    <div className="flex items-center gap-2 text-[11px] tabular-nums text-muted">
      <span>{formatTime(drag ?? position)}</span>
      <Slider
        label="Seek"
        value={position}
        max={duration}
        className="flex-1"
        onChange={setDrag}
        onCommit={(v) => {
          setDrag(null);
          sendCommand("seek", v);
        }}
      />
      <span>{formatTime(duration)}</span>
    </div>
  );
}
