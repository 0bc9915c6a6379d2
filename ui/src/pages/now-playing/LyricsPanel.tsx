import { useEffect, useMemo, useRef } from "react";
import type { RefObject } from "react";
import { FileText } from "lucide-react";
import { cx } from "../../shared";
import { usePlayerStore } from "../../player/player";
import type { Song } from "../../api/records";
import { activeLine, parseLrc } from "./lrc";
import type { ParsedLyrics } from "./lrc";
import { useLyrics } from "./use-lyrics";

function NoLyrics() {
  return (
    <div className="flex h-full flex-col items-center justify-center px-6 text-center text-muted">
      <FileText size={32} className="mb-3 text-dim" />
      <div className="font-medium text-cream">No lyrics for this song.</div>
      <div className="mt-2 max-w-xs text-xs">
        Put a .lrc file with the same name next to the song (e.g. “01 Kadhal Rojave.lrc”), or add lyrics with Edit Info.
      </div>
    </div>
  );
}

function SyncedLines({ lyrics, scroller }: { lyrics: ParsedLyrics; scroller: RefObject<HTMLDivElement | null> }) {
  const lines = lyrics.lines;
  const active = usePlayerStore((s) => activeLine(lines, s.position));
  const seek = usePlayerStore((s) => s.seek);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const panel = scroller.current;
    const line = box.current?.querySelector<HTMLElement>(`[data-line="${active}"]`);
    if (!panel || !line) return;
    const at = line.getBoundingClientRect();
    const top = panel.scrollTop + at.top - panel.getBoundingClientRect().top + at.height / 2 - panel.clientHeight / 2;
    panel.scrollTo({ top: Math.max(0, top), behavior: "smooth" });
  }, [active, scroller]);

  return (
    <>
      {/* Room above and below, so the first and last lines can reach the middle. */}
      <div style={{ height: "30%" }} />
      <div ref={box} className="relative flex flex-col items-center gap-3 px-6">
        {lines.map((line, i) => (
          <button
            key={i}
            type="button"
            data-line={i}
            aria-current={i === active ? "true" : undefined}
            className={cx(
              "max-w-full origin-center text-center transition-all duration-300 hover:text-cream",
              i === active ? "scale-105 text-[1.25rem] font-semibold text-amber" : i < active ? "text-dim" : "text-muted",
            )}
            onClick={() => seek(line.time ?? 0)}
          >
            {line.text === "" ? "♪" : line.text}
          </button>
        ))}
      </div>
      <div style={{ height: "30%" }} />
    </>
  );
}

/** The song's lyrics: timed lines follow playback, plain lyrics are shown as they are. */
export function LyricsPanel({ song, className }: { song: Song; className?: string }) {
  const answer = useLyrics(song.id);
  const scroller = useRef<HTMLDivElement>(null);
  const lyrics = useMemo(() => (answer ? parseLrc(answer.text) : null), [answer]);

  let body;
  if (answer === undefined) body = <div className="flex h-full items-center justify-center text-sm text-muted">Looking for lyrics…</div>;
  else if (!lyrics || lyrics.lines.length === 0) body = <NoLyrics />;
  else if (lyrics.synced) body = <SyncedLines lyrics={lyrics} scroller={scroller} />;
  else
    body = (
      <div className="px-6 py-8 text-center text-cream">
        {lyrics.lines.map((line, i) => (line.text === "" ? <div key={i} className="h-4" /> : <p key={i}>{line.text}</p>))}
      </div>
    );

  return (
    <section aria-label="Lyrics" className={cx("relative rounded-2xl border border-line bg-panel/80", className)}>
      <div ref={scroller} className="h-full overflow-y-auto">
        {body}
      </div>
      {answer && lyrics && lyrics.lines.length > 0 ? (
        <span className="pointer-events-none absolute top-3 right-4 rounded-full bg-raised px-2 py-0.5 text-[11px] text-dim">
          {answer.source === "lrc" ? ".lrc file" : "from tags"}
        </span>
      ) : null}
    </section>
  );
}
