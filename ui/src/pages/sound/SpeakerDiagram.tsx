import { SPEAKERS } from "../../audio";
import type { SpeakerId } from "../../audio";

export const SPEAKER_POSITIONS: Record<SpeakerId, [number, number]> = {
  FL: [58, 60],
  C: [150, 52],
  FR: [242, 60],
  LFE: [92, 104],
  SL: [38, 170],
  SR: [262, 170],
};

export interface SpeakerDiagramProps {
  testing: SpeakerId | null;
  disabled: boolean;
  onTest: (id: SpeakerId) => void;
}

/** The room seen from above: the screen, the listener and a button per speaker. */
export function SpeakerDiagram({ testing, disabled, onTest }: SpeakerDiagramProps) {
  return (
    <svg viewBox="0 0 300 210" className="mx-auto w-full max-w-[300px]" aria-label="Speakers">
      <text x={150} y={14} textAnchor="middle" fontSize={8} letterSpacing={3} fill="#85776a">
        SCREEN
      </text>
      <rect x={90} y={20} width={120} height={4} rx={2} fill="#3a2f27" />
      <circle cx={150} cy={140} r={32} fill="none" stroke="#85776a" strokeDasharray="4 4" />
      <circle cx={150} cy={140} r={3} fill="#b3a493" />
      <text x={150} y={156} textAnchor="middle" fontSize={9} fill="#85776a">
        you
      </text>
      {SPEAKERS.map((s) => {
        const [x, y] = SPEAKER_POSITIONS[s.id];
        const active = testing === s.id;
        const run = () => {
          if (!disabled) onTest(s.id);
        };
        return (
          <g
            key={s.id}
            role="button"
            tabIndex={disabled ? -1 : 0}
            aria-label={`Test ${s.name}`}
            aria-disabled={disabled}
            className={disabled ? "" : "cursor-pointer"}
            onClick={run}
            onKeyDown={(e) => {
              if (e.key === "Enter" || e.key === " ") {
                e.preventDefault();
                e.stopPropagation();
                run();
              }
            }}
          >
            {active ? <circle cx={x} cy={y} r={22} fill="#eaa53c" opacity={0.15} /> : null}
            <rect
              x={x - 13}
              y={y - 11}
              width={26}
              height={22}
              rx={5}
              fill={active ? "#eaa53c" : "#2a221c"}
              stroke={active ? "#eaa53c" : "#3a2f27"}
            />
            <text x={x} y={y + 3.5} textAnchor="middle" fontSize={9} fontWeight={600} fill={active ? "#15110e" : "#f3e9d7"}>
              {s.id === "LFE" ? "SUB" : s.id}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
