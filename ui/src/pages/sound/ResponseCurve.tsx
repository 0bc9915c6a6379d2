import { useId } from "react";
import { EQ_BANDS, eqResponse } from "../../audio";
import type { SoundState } from "../../audio";
import { CURVE_HEIGHT, CURVE_WIDTH, curveFrequencies, curvePoints, curveX, curveY } from "./sound-format";

const FREQUENCIES = curveFrequencies();
const GRID_DB = [-12, -6, 6, 12];

/** The equalizer's frequency response from 20 Hz to 20 kHz, drawn from the current settings. */
export function ResponseCurve({ sound }: { sound: Pick<SoundState, "enabled" | "bands" | "bass" | "preamp"> }) {
  const gradient = `eq-fill-${useId().replace(/[^A-Za-z0-9_-]/g, "")}`;
  const points = curvePoints(FREQUENCIES, eqResponse(sound, FREQUENCIES));
  const on = sound.enabled;
  const colour = on ? "#eaa53c" : "#85776a";
  return (
    <svg
      role="img"
      aria-label="Equalizer frequency response"
      viewBox={`0 0 ${CURVE_WIDTH} ${CURVE_HEIGHT}`}
      preserveAspectRatio="none"
      className="h-28 w-full"
    >
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#eaa53c" stopOpacity={0.35} />
          <stop offset="1" stopColor="#eaa53c" stopOpacity={0} />
        </linearGradient>
      </defs>
      {GRID_DB.map((db) => (
        <line key={db} x1={0} x2={CURVE_WIDTH} y1={curveY(db)} y2={curveY(db)} stroke="#3a2f27" strokeDasharray="4 4" vectorEffect="non-scaling-stroke" />
      ))}
      <line x1={0} x2={CURVE_WIDTH} y1={curveY(0)} y2={curveY(0)} stroke="#3a2f27" vectorEffect="non-scaling-stroke" />
      {EQ_BANDS.map((hz) => (
        <line key={hz} x1={curveX(hz)} x2={curveX(hz)} y1={0} y2={CURVE_HEIGHT} stroke="#2a221c" vectorEffect="non-scaling-stroke" />
      ))}
      {on ? <polygon points={`0,${CURVE_HEIGHT} ${points} ${CURVE_WIDTH},${CURVE_HEIGHT}`} fill={`url(#${gradient})`} /> : null}
      <polyline
        points={points}
        fill="none"
        stroke={colour}
        strokeWidth={2.5}
        strokeLinejoin="round"
        strokeLinecap="round"
        vectorEffect="non-scaling-stroke"
      />
    </svg>
  );
}
