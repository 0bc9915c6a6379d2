// Which of the Edit Info dialog's Year, Track and Disc texts a file's tags can
// take, so that a save is refused at the field instead of failing file by file.
import { TAG_FIELDS } from "./edit-info";
import type { EditState, TagFieldKey } from "./edit-info";

/** The fields written as numbers into the files. */
const NUMBER_FIELDS: ReadonlySet<TagFieldKey> = new Set(["year", "track", "disc"]);

/** The largest number a tag holds (an unsigned 32-bit number). */
const LARGEST = 4_294_967_295;

/** Blanks at either end, as the writer trims them (Unicode white space). */
const ENDS = /^\p{White_Space}+|\p{White_Space}+$/gu;

/**
 * True when the writer takes `text` for a number field: blank after trimming
 * (which removes the tag), or a whole number of ASCII digits with an optional
 * leading "+" that fits the tag.
 */
export function isTagNumber(text: string): boolean {
  const t = text.replace(ENDS, "");
  if (t === "") return true;
  return /^\+?[0-9]+$/.test(t) && Number(t) <= LARGEST;
}

/** The touched number fields whose text the writer would refuse, in the dialog's order. */
export function badNumberFields(s: Pick<EditState, "values" | "touched">): TagFieldKey[] {
  return TAG_FIELDS.filter((f) => NUMBER_FIELDS.has(f.key) && s.touched.has(f.key) && !isTagNumber(s.values[f.key])).map((f) => f.key);
}

/** What the Save button says instead while fields are refused: "Year isn't a whole number". */
export function badNumbersText(keys: readonly TagFieldKey[]): string {
  const labels = keys.map((k) => TAG_FIELDS.find((f) => f.key === k)?.label ?? k);
  if (labels.length === 1) return `${labels[0]} isn't a whole number`;
  return `${labels.slice(0, -1).join(", ")} and ${labels[labels.length - 1]} aren't whole numbers`;
}
