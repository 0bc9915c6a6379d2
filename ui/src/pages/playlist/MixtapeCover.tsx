import { forwardRef } from "react";
import { Cassette, countNoun, formatMinutes, formatTime } from "../../shared";
import { clipText, COVER_ROW, COVER_WIDTH, coverGeometry } from "../../playlists/cover";
import { sideDuration, tapeLabel } from "../../playlists/mixtape";
import type { MixtapeMeta, Sides, TapeEntry } from "../../playlists/mixtape";

const MUTED = "#8a7a6b";

function SideList({ x, name, entries, from, base, color }: { x: number; name: string; entries: TapeEntry[]; from: number; base: number; color: string }) {
  return (
    <g>
      <text x={x} y={base - 30} fontFamily="var(--font-display)" fontWeight={700} fontSize={20} letterSpacing={3} fill={color}>
        {name}
      </text>
      <text x={x + 390} y={base - 30} textAnchor="end" fontFamily="var(--font-sans)" fontSize={15} fill={MUTED}>
        {formatTime(sideDuration(entries))}
      </text>
      {entries.map((e, i) => {
        const y = base + 10 + i * COVER_ROW;
        return (
          <g key={e.entryId}>
            <text x={x} y={y} fontFamily="var(--font-sans)" fontSize={15} fill={MUTED}>
              {String(from + i).padStart(2, "0")}
            </text>
            <text x={x + 34} y={y} fontFamily="var(--font-hand)" fontSize={19} fill="#1d1612">
              {clipText(e.song.title, 30)}
            </text>
            <text x={x + 390} y={y} textAnchor="end" fontFamily="var(--font-sans)" fontSize={14} fill={MUTED}>
              {formatTime(e.song.duration)}
            </text>
          </g>
        );
      })}
    </g>
  );
}

/** The mixtape's cover: the cassette, the note and both sides' track lists. */
export const MixtapeCover = forwardRef<SVGSVGElement, { meta: MixtapeMeta; sides: Sides; seed: number }>(function MixtapeCover(
  { meta, sides, seed },
  ref,
) {
  const hasNote = meta.note !== "";
  const { base, height } = coverGeometry(sides.a.length, sides.b.length, hasNote);
  const tape = tapeLabel(meta.tape);
  const total = sideDuration(sides.a) + sideDuration(sides.b);
  return (
    <svg ref={ref} xmlns="http://www.w3.org/2000/svg" viewBox={`0 0 ${COVER_WIDTH} ${height}`} width={COVER_WIDTH} height={height}>
      <rect x={0} y={0} width={COVER_WIDTH} height={height} fill="#f3e9d7" />
      <rect x={0} y={0} width={COVER_WIDTH} height={16} fill={meta.color} />
      <rect x={0} y={height - 16} width={COVER_WIDTH} height={16} fill={meta.color} />
      <Cassette
        frame={{ x: 150, y: 50, width: 700, height: 448 }}
        title={meta.label || "Mixtape"}
        subtitle={hasNote ? null : `${tape} · ${countNoun(sides.a.length + sides.b.length, "song")}`}
        seed={seed}
        color={meta.color}
        tape={tape}
      />
      {hasNote ? (
        <text x={500} y={560} textAnchor="middle" fontFamily="var(--font-hand)" fontSize={24} fill="#5d4f43">
          {clipText(meta.note, 60)}
        </text>
      ) : null}
      <SideList x={80} name="SIDE A" entries={sides.a} from={1} base={base} color={meta.color} />
      <SideList x={530} name="SIDE B" entries={sides.b} from={sides.a.length + 1} base={base} color={meta.color} />
      <line x1={500} y1={base - 50} x2={500} y2={height - 70} stroke="#d8cab3" />
      <text x={500} y={height - 38} textAnchor="middle" fontFamily="var(--font-sans)" fontSize={14} letterSpacing={0.5} fill={MUTED}>
        {`${tape} · ${formatMinutes(total)} · made with Orvanta`}
      </text>
    </svg>
  );
});
