import { useId } from "react";
import { fileSrc } from "../file-src";
import { paletteColor } from "../palette";

export interface CassetteFrame {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface CassetteProps {
  title: string;
  subtitle?: string | null;
  side?: string;
  seed?: number;
  spinning?: boolean;
  progress?: number;
  artwork?: string | null;
  color?: string;
  tape?: string;
  className?: string;
  frame?: CassetteFrame;
}

/** A text cut to `max` characters: longer ones keep max - 1 and end in "…". */
export function clipLabel(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length <= max ? text : chars.slice(0, max - 1).join("") + "…";
}

/** Radii of the tape wound on the left and right reels at a play position 0..1. */
export function reelRadii(progress: number): [number, number] {
  const p = Number.isFinite(progress) ? Math.min(Math.max(progress, 0), 1) : 0;
  return [17 + 29 * (1 - p), 17 + 29 * p];
}

const SCREWS: Array<[number, number]> = [
  [18, 18],
  [382, 18],
  [18, 238],
  [382, 238],
  [200, 236],
];
const TEETH = [0, 60, 120, 180, 240, 300];
const RADIUS_TRANSITION = "r 0.6s linear";

function Reel({ x, spinning }: { x: number; spinning: boolean }) {
  return (
    <g className={spinning ? "reel running" : "reel"}>
      <circle cx={x} cy={119} r={15} fill="#efe4d0" />
      {TEETH.map((deg) => (
        <rect key={deg} x={x - 2} y={105} width={4} height={7} rx={1} fill="#1a1310" transform={`rotate(${deg} ${x} 119)`} />
      ))}
      <circle cx={x} cy={119} r={6.5} fill="#1a1310" />
    </g>
  );
}

/** The cassette picture: a labelled tape whose reels wind with `progress` and turn while `spinning`. */
export function Cassette({
  title,
  subtitle,
  side = "A",
  seed = 0,
  spinning = false,
  progress = 0,
  artwork,
  color,
  tape = "C-60",
  className,
  frame,
}: CassetteProps) {
  const suffix = useId().replace(/[^A-Za-z0-9_-]/g, "");
  const ids = { shell: `cs-shell-${suffix}`, label: `cs-label-${suffix}`, art: `cs-art-${suffix}`, window: `cs-win-${suffix}` };
  const [left, right] = reelRadii(progress);
  const labelColor = color || paletteColor(seed);
  const art = fileSrc(artwork);

  return (
    <svg
      viewBox="0 0 400 256"
      role="img"
      aria-label={`Cassette: ${title}, side ${side}`}
      className={className}
      {...(frame ? { x: frame.x, y: frame.y, width: frame.width, height: frame.height } : {})}
    >
      <defs>
        <linearGradient id={ids.shell} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#3b3029" />
          <stop offset="1" stopColor="#1f1814" />
        </linearGradient>
        <clipPath id={ids.label}>
          <rect x={28} y={20} width={344} height={156} rx={9} />
        </clipPath>
        <clipPath id={ids.art}>
          <rect x={40} y={88} width={60} height={60} rx={4} />
        </clipPath>
        <clipPath id={ids.window}>
          <rect x={112} y={88} width={176} height={62} rx={31} />
        </clipPath>
      </defs>

      <rect x={3} y={3} width={394} height={250} rx={18} fill={`url(#${ids.shell})`} stroke="#0d0a08" strokeWidth={2} />

      {SCREWS.map(([sx, sy]) => (
        <g key={`${sx}-${sy}`}>
          <circle cx={sx} cy={sy} r={5.5} fill="#15100d" />
          <line x1={sx - 3} y1={sy} x2={sx + 3} y2={sy} stroke="#4a3d33" strokeWidth={1.2} />
          <line x1={sx} y1={sy - 3} x2={sx} y2={sy + 3} stroke="#4a3d33" strokeWidth={1.2} />
        </g>
      ))}

      <g clipPath={`url(#${ids.label})`}>
        <rect x={28} y={20} width={344} height={156} fill="#f3e9d7" />
        <rect x={28} y={20} width={344} height={36} fill={labelColor} />
        <rect x={28} y={158} width={344} height={7} fill={labelColor} opacity={0.85} />
        <rect x={28} y={167} width={344} height={9} fill="#2b2420" opacity={0.85} />
        <line x1={40} y1={74} x2={360} y2={74} stroke="#d8cab3" strokeWidth={1} />
      </g>

      <text x={44} y={45} fontFamily="var(--font-hand)" fontSize={19} fill="#1d1612">
        {clipLabel(title, 30)}
      </text>
      {subtitle ? (
        <text x={44} y={69} fontFamily="var(--font-sans)" fontSize={11} letterSpacing={0.3} fill="#5d4f43">
          {clipLabel(subtitle, 44)}
        </text>
      ) : null}

      <circle cx={352} cy={38} r={13} fill="#1d1612" />
      <text x={352} y={43.5} textAnchor="middle" fontFamily="var(--font-display)" fontWeight={700} fontSize={15} fill="#f3e9d7">
        {side}
      </text>

      {art ? (
        <image
          href={art}
          x={40}
          y={88}
          width={60}
          height={60}
          preserveAspectRatio="xMidYMid slice"
          clipPath={`url(#${ids.art})`}
        />
      ) : (
        <text
          x={70}
          y={128}
          textAnchor="middle"
          fontFamily="var(--font-display)"
          fontSize={11}
          fontWeight={600}
          letterSpacing={2}
          fill="#8a7a6b"
        >
          {tape}
        </text>
      )}
      <text
        x={330}
        y={128}
        textAnchor="middle"
        fontFamily="var(--font-display)"
        fontSize={9}
        fontWeight={600}
        letterSpacing={1.5}
        fill="#8a7a6b"
      >
        STEREO
      </text>

      <rect x={112} y={88} width={176} height={62} rx={31} fill="#120d0b" stroke="#0a0706" strokeWidth={2} />
      <g clipPath={`url(#${ids.window})`}>
        <circle cx={150} cy={119} r={left} style={{ r: left, transition: RADIUS_TRANSITION }} fill="#4a3426" />
        <circle cx={250} cy={119} r={right} style={{ r: right, transition: RADIUS_TRANSITION }} fill="#4a3426" />
        <line x1={150} y1={119 + left} x2={250} y2={119 + right} stroke="#2d1f17" strokeWidth={1} />
      </g>

      <Reel x={150} spinning={spinning} />
      <Reel x={250} spinning={spinning} />

      <path d="M96 253 L113 196 L287 196 L304 253 Z" fill="#2a211c" stroke="#0d0a08" strokeWidth={1.5} />
      <circle cx={152} cy={226} r={7} fill="#0f0b09" />
      <circle cx={248} cy={226} r={7} fill="#0f0b09" />
      <rect x={183} y={212} width={12} height={10} rx={2} fill="#0f0b09" />
      <rect x={205} y={212} width={12} height={10} rx={2} fill="#0f0b09" />
    </svg>
  );
}
