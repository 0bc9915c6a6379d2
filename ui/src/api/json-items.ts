// A JSON object answer taken in pieces as it arrives, its array under one key
// cut into runs of whole items that parse on their own, so a long answer is
// parsed a little at a time instead of in one long task at its end.

const QUOTE = 34;
const BACKSLASH = 92;
const COLON = 58;
const COMMA = 44;
const OPEN_OBJECT = 123;
const OPEN_ARRAY = 91;
const CLOSE_OBJECT = 125;
const CLOSE_ARRAY = 93;

/** The index of the quote closing the string whose text starts at `from`, or -1 while it has not arrived. */
function closingQuote(text: string, from: number): number {
  let end = from;
  for (;;) {
    end = text.indexOf('"', end);
    if (end < 0) return -1;
    let slashes = 0;
    while (text.charCodeAt(end - 1 - slashes) === BACKSLASH) slashes++;
    if (slashes % 2 === 0) return end;
    end++;
  }
}

/**
 * The items of the array under `key` of a top-level JSON object, as the
 * object's text arrives piece by piece (`push`). `next` gives the text of the
 * next run of whole items, comma-separated without brackets; the rest of the
 * object (`rest`) is its text with that array left empty.
 */
export class ArrayItems {
  private phase: "before" | "items" | "after" = "before";
  /** Before the array: all text so far. In it: from the first item not given out yet. After it: from its "]". */
  private text = "";
  private pos = 0;
  private depth = 0;
  private lastString = "";
  private currentKey = "";
  private start = "";

  constructor(private readonly key: string) {}

  push(piece: string): void {
    this.text += piece;
  }

  /** True once the array's closing bracket has arrived. */
  get arrayDone(): boolean {
    return this.phase === "after";
  }

  /**
   * The object's text up to and with the array's opening bracket (the keys
   * before the array come whole), or null before the array has begun.
   */
  head(): string | null {
    return this.phase === "before" ? null : this.start;
  }

  /**
   * The next run of whole items, scanning about `limit` characters at most:
   * their text ("" when the scan stopped inside an item: ask again), or null
   * when the text so far is used up (push more, or, after the array, ask for
   * the rest).
   */
  next(limit: number): string | null {
    if (this.phase === "before" && !this.findArray()) return null;
    if (this.phase === "after") return null;
    const text = this.text;
    const stop = Math.min(text.length, this.pos + limit);
    let cut = -1;
    let i = this.pos;
    let waiting = false;
    while (i < stop) {
      const c = text.charCodeAt(i);
      if (c === QUOTE) {
        const end = closingQuote(text, i + 1);
        if (end < 0) {
          waiting = true;
          break;
        }
        i = end + 1;
        continue;
      }
      if (c === OPEN_OBJECT || c === OPEN_ARRAY) {
        this.depth++;
      } else if (c === CLOSE_OBJECT || c === CLOSE_ARRAY) {
        if (--this.depth === 1) {
          // The array's own "]": the items before it are the last run.
          this.phase = "after";
          this.text = text.slice(i);
          this.pos = 0;
          return text.slice(0, i);
        }
      } else if (c === COMMA && this.depth === 2) {
        cut = i;
      }
      i++;
    }
    this.pos = i;
    if (cut >= 0) {
      this.text = text.slice(cut + 1);
      this.pos -= cut + 1;
      return text.slice(0, cut);
    }
    return waiting || i >= text.length ? null : "";
  }

  /** The whole object's text with the array empty (the text as it came when there was no such array). */
  rest(): string {
    return this.phase === "before" ? this.text : this.start + this.text;
  }

  /** Scans the text before the array; true once its "[" has been found. */
  private findArray(): boolean {
    const text = this.text;
    for (let i = this.pos; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c === QUOTE) {
        const end = closingQuote(text, i + 1);
        if (end < 0) {
          this.pos = i;
          return false;
        }
        if (this.depth === 1) this.lastString = text.slice(i + 1, end);
        i = end;
      } else if (c === COLON && this.depth === 1) {
        this.currentKey = this.lastString;
      } else if (c === OPEN_OBJECT || c === OPEN_ARRAY) {
        this.depth++;
        if (this.depth === 2 && c === OPEN_ARRAY && this.currentKey === this.key) {
          this.phase = "items";
          this.start = text.slice(0, i + 1);
          this.text = text.slice(i + 1);
          this.pos = 0;
          return true;
        }
      } else if (c === CLOSE_OBJECT || c === CLOSE_ARRAY) {
        this.depth--;
      }
    }
    this.pos = text.length;
    return false;
  }
}
