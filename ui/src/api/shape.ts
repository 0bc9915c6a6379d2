// How the command client shapes the few arguments it does not pass through.

/** A present rules object as its JSON text; an absent one (any falsy value) as null. */
export function rulesJson(rules: unknown): string | null {
  return rules ? JSON.stringify(rules) : null;
}

/** An optional argument: undefined goes as null, so the key is always sent. */
export function orNull<T>(value: T | undefined): T | null {
  return value === undefined ? null : value;
}

/** Image bytes as a plain array of numbers: only plain arrays cross the bridge as JSON arrays. */
export function plainBytes(data: ArrayLike<number>): number[] {
  return Array.from(data);
}
