// A song's lyrics as the lyrics panel shows them: asked when the song or the
// library changes; an answer for another song or an older library is not shown.
import { useEffect, useState } from "react";
import { api } from "../../shared";
import { useAppStore } from "../../stores/app-store";

export interface LyricsAnswer {
  source: "lrc" | "tag";
  text: string;
}

type Loaded = { songId: number; version: number; answer: LyricsAnswer | null };

/** Undefined while asking; null when the song has no lyrics or the ask failed. */
export function useLyrics(songId: number): LyricsAnswer | null | undefined {
  const version = useAppStore((s) => s.libraryVersion);
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    let live = true;
    const done = (answer: LyricsAnswer | null) => {
      if (live) setLoaded({ songId, version, answer });
    };
    api.songLyrics(songId).then(
      (answer: LyricsAnswer | null) => done(answer && typeof answer.text === "string" ? answer : null),
      () => done(null),
    );
    return () => {
      live = false;
    };
  }, [songId, version]);

  return loaded && loaded.songId === songId && loaded.version === version ? loaded.answer : undefined;
}
