// Timed lyrics: parsing LRC text and finding the line that is sung now.

export interface LyricLine {
  /** Seconds from the song's start; null for an untimed line. */
  time: number | null;
  text: string;
}

export interface ParsedLyrics {
  synced: boolean;
  lines: LyricLine[];
}

const META_KEYS = new Set(["ti", "ar", "al", "by", "re", "ve", "length", "offset", "au", "la"]);
const META_LINE = /^\s*\[\s*([A-Za-z]+)\s*:([^\]]*)\]\s*$/;
const TIME_TAG = /\[(\d{1,3}):(\d{1,2})(?:[.:](\d{1,3}))?\]/g;
const INTEGER = /^[+-]?\d+$/;

/** The `[offset:]` value in seconds: a base-10 count of milliseconds, 0 when it is no number. */
function offsetSeconds(value: string): number {
  const text = value.trim();
  return INTEGER.test(text) ? Number.parseInt(text, 10) / 1000 : 0;
}

/**
 * Parses LRC text. Timed lines (one per time tag, sorted by time, the offset
 * applied) make synced lyrics and untimed lines are then dropped; without any
 * time tag the untimed lines are the lyrics, blank lines at the start and end
 * left out. Metadata lines never show. Nothing here throws on odd input: a
 * tag that is not a time or a known metadata key stays part of the text.
 */
export function parseLrc(text: string): ParsedLyrics {
  const source = text.replace(/^\uFEFF+/, "").replace(/\r/g, "");
  let offset = 0;
  const timed: LyricLine[] = [];
  const untimed: LyricLine[] = [];

  for (const line of source.split("\n")) {
    const meta = META_LINE.exec(line);
    if (meta && META_KEYS.has(meta[1].toLowerCase())) {
      if (meta[1].toLowerCase() === "offset") offset = offsetSeconds(meta[2]);
      continue;
    }
    const times: number[] = [];
    for (const m of line.matchAll(TIME_TAG)) {
      const fraction = m[3] ? Number(m[3]) / 10 ** m[3].length : 0;
      times.push(Number(m[1]) * 60 + Number(m[2]) + fraction);
    }
    const body = (times.length > 0 ? line.replace(TIME_TAG, "") : line).trim();
    if (times.length > 0) {
      for (const time of times) timed.push({ time, text: body });
    } else if (body !== "" || untimed.length > 0) {
      untimed.push({ time: null, text: body });
    }
  }

  if (timed.length > 0) {
    for (const line of timed) line.time = Math.max(0, (line.time as number) - offset);
    timed.sort((a, b) => (a.time as number) - (b.time as number));
    return { synced: true, lines: timed };
  }
  while (untimed.length > 0 && untimed[untimed.length - 1].text === "") untimed.pop();
  return { synced: false, lines: untimed };
}

/** The index of the last line whose time is at most `position`, or -1 before the first. */
export function activeLine(lines: readonly LyricLine[], position: number): number {
  let lo = 0;
  let hi = lines.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if ((lines[mid].time ?? Infinity) <= position) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}
