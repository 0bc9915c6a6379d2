import { useState } from "react";
import { Slider, formatTime } from "../../shared";
import { usePlayerStore } from "../../player/store";

/** Elapsed time, the seek slider and the total time. */
export function SeekBar() {
  const position = usePlayerStore((s) => s.position);
  const duration = usePlayerStore((s) => s.duration);
  const seek = usePlayerStore((s) => s.seek);
  const [drag, setDrag] = useState<number | null>(null);
  return (
    <div className="flex w-full items-center gap-2 text-[11px] tabular-nums text-muted">
      <span className="w-10 text-right">{formatTime(drag ?? position)}</span>
      <Slider
        label="Seek"
        value={position}
        max={duration}
        className="flex-1"
        onChange={setDrag}
        onCommit={(v) => {
          setDrag(null);
          seek(v);
        }}
      />
      <span className="w-10">{formatTime(duration)}</span>
    </div>
  );
}
