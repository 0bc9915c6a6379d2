// The album grid's geometry: columns of at least a minimum width filling the
// width, and the height of one row of cards.

export const GAP_X = 20; // 1.25rem
export const GAP_Y = 28; // 1.75rem
export const COVER_MIN = 168;
export const CASSETTE_MIN = 220;
/** The name and artist lines under a cover. */
export const COVER_TEXT = 48;
/** The cassette picture's height over its width. */
export const CASSETTE_RATIO = 256 / 400;

export interface GridLayout {
  columns: number;
  cardWidth: number;
  cardHeight: number;
  rowPitch: number;
}

export function gridLayout(width: number, mode: "covers" | "cassettes"): GridLayout {
  const min = mode === "cassettes" ? CASSETTE_MIN : COVER_MIN;
  const w = Math.max(width, min);
  const columns = Math.max(1, Math.floor((w + GAP_X) / (min + GAP_X)));
  const cardWidth = (w - GAP_X * (columns - 1)) / columns;
  const cardHeight = mode === "cassettes" ? cardWidth * CASSETTE_RATIO : cardWidth + COVER_TEXT;
  return { columns, cardWidth, cardHeight, rowPitch: cardHeight + GAP_Y };
}
