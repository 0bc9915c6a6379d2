/** Class names: the truthy ones joined by single blanks. */
export function cx(...names: Array<string | false | null | undefined | 0>): string {
  return names.filter(Boolean).join(" ");
}
