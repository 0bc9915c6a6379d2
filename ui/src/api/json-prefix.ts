// The leading part of a JSON answer still arriving, closed so it parses.

const QUOTE = 34;
const BACKSLASH = 92;
const COLON = 58;

/**
 * The text of the top-level JSON object `text` begins, cut after the first
 * `count` objects of the array under its key `key` and closed there, or null
 * while those have not all arrived. The keys before `key` come along whole;
 * an array shorter than `count` gives the object up to its end. Used to show
 * the first rows of a long answer before the rest of it has arrived.
 */
export function leadingItems(text: string, key: string, count: number): string | null {
  let depth = 0;
  let lastString = "";
  let currentKey = "";
  let inArray = false;
  let items = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === QUOTE) {
      let end = i + 1;
      for (;;) {
        end = text.indexOf('"', end);
        if (end < 0) return null;
        let slashes = 0;
        while (text.charCodeAt(end - 1 - slashes) === BACKSLASH) slashes++;
        if (slashes % 2 === 0) break;
        end++;
      }
      if (depth === 1) lastString = text.slice(i + 1, end);
      i = end;
      continue;
    }
    if (c === COLON && depth === 1) {
      currentKey = lastString;
    } else if (c === 123 || c === 91) {
      // { or [
      if (depth === 1 && c === 91 && currentKey === key) inArray = true;
      depth++;
    } else if (c === 125 || c === 93) {
      // } or ]
      depth--;
      if (!inArray) continue;
      if (depth === 1) return `${text.slice(0, i + 1)}}`;
      if (depth === 2 && c === 125 && ++items >= count) return `${text.slice(0, i + 1)}]}`;
    }
  }
  return null;
}
