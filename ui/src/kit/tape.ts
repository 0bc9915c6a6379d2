export interface HasDuration {
  duration: number;
}

/**
 * A cassette's two sides: side A is the shortest leading run of songs whose
 * duration reaches half the total, side B the rest. With two or more songs
 * side B is never empty.
 */
export function splitHalves<T extends HasDuration>(songs: readonly T[]): [T[], T[]] {
  const seconds = (s: T) => (Number.isFinite(s.duration) ? s.duration : 0);
  const total = songs.reduce((sum, s) => sum + seconds(s), 0);
  const a: T[] = [];
  const b: T[] = [];
  let d = 0;
  songs.forEach((song, i) => {
    if (i === 0 || (b.length === 0 && d < total / 2)) {
      a.push(song);
      d += seconds(song);
    } else {
      b.push(song);
    }
  });
  if (b.length === 0 && a.length > 1) b.push(a.pop()!);
  return [a, b];
}
