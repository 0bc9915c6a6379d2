import { cx, formatTime } from "../../shared";
import { usePlayerStore } from "../../player/store";
import type { RadioStatus } from "../../player/types";

function liveText(status: RadioStatus, position: number): string {
  if (status === "connecting") return "Tuning in…";
  if (status === "error") return "Station offline — press play to retry";
  return `LIVE · ${formatTime(position)}`;
}

/** The radio's status line under the transport. */
export function LiveLine() {
  const status = usePlayerStore((s) => s.radio?.status ?? "connecting");
  const playing = usePlayerStore((s) => s.isPlaying);
  const position = usePlayerStore((s) => s.position);
  return (
    <div className="flex items-center justify-center gap-2 text-xs text-muted">
      <span className={cx("inline-block h-2 w-2 rounded-full", playing ? "animate-pulse bg-tape" : "bg-dim")} />
      <span>{liveText(status, position)}</span>
    </div>
  );
}
