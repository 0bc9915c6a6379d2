// Generated artwork colours: a stable hash of a text picks one of eight colours.

export const PALETTE = [
  "#d9534f",
  "#eaa53c",
  "#4fa3a5",
  "#7a9e4f",
  "#c06c84",
  "#6c7fc0",
  "#e07a3f",
  "#b08850",
] as const;

/** A non-negative integer, stable for equal texts (h = h * 31 + code unit, in 32 bits). */
export function seedHash(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) {
    h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  }
  return Math.abs(h);
}

/** The palette colour of a seed: PALETTE[|seed| mod 8]. */
export function paletteColor(seed: number): string {
  const n = Number.isFinite(seed) ? Math.abs(Math.trunc(seed)) : 0;
  return PALETTE[n % PALETTE.length];
}
