// The mixtape the player may be playing: its record and how far its side has wound.
import { usePlayerStore } from "../../player/player";

export interface TapeRecord {
  label: string;
  color: string;
  tape: string;
  ids: number[];
  sides: string[];
  durations: number[];
}

export interface TapeProgress extends TapeRecord {
  side: string;
  progress: number;
  spinning: boolean;
}

/** The player's `tape` when it has the fields a mixtape carries, else null. */
export function asTape(value: unknown): TapeRecord | null {
  if (!value || typeof value !== "object") return null;
  const t = value as Partial<TapeRecord>;
  if (!Array.isArray(t.ids) || !Array.isArray(t.sides) || !Array.isArray(t.durations)) return null;
  return {
    label: typeof t.label === "string" ? t.label : "",
    color: typeof t.color === "string" ? t.color : "",
    tape: typeof t.tape === "string" ? t.tape : "C-60",
    ids: t.ids,
    sides: t.sides,
    durations: t.durations,
  };
}

/** Whether the tape's entry at queue position `at` is the queue's (the mixtape is what plays there). */
export function tapeHolds(tape: TapeRecord | null, queue: readonly number[], at: number): tape is TapeRecord {
  return tape !== null && at >= 0 && at < queue.length && tape.ids[at] === queue[at];
}

export function tapeProgress(tape: TapeRecord, index: number, position: number, playing: boolean): TapeProgress {
  const side = tape.sides[index];
  let before = 0;
  let total = 0;
  for (let i = 0; i < tape.sides.length; i++) {
    if (tape.sides[i] !== side) continue;
    const d = Number(tape.durations[i]) || 0;
    total += d;
    if (i < index) before += d;
  }
  return { ...tape, side, progress: total > 0 ? (before + position) / total : 0, spinning: playing };
}

/** The playing mixtape's side and progress, or null when no mixtape plays. */
export function useTapeProgress(): TapeProgress | null {
  const tape = asTape(usePlayerStore((s) => s.tape));
  const holds = usePlayerStore((s) => tapeHolds(asTape(s.tape), s.queue, s.index));
  const index = usePlayerStore((s) => s.index);
  const position = usePlayerStore((s) => s.position);
  const playing = usePlayerStore((s) => s.isPlaying);
  return holds && tape ? tapeProgress(tape, index, position, playing) : null;
}
