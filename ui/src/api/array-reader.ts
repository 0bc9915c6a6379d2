// Reading a long answer as it arrives: the items of its long array are parsed
// a run at a time, with a frame drawn whenever a few milliseconds of work have
// been done (a scroll goes on meanwhile), and its first items are handed on
// as soon as they are here.
import type { AnswerReader } from "../bridge/invoke";
import { afterNextFrame } from "../bridge/page-turns";
import { ArrayItems } from "./json-items";

/** Characters scanned per run of items: about a millisecond of parsing. */
const RUN_CHARS = 64 * 1024;
/** Work done between two frames, in milliseconds. */
const TURN_MS = 6;
/** A pause between two pieces long enough for the page to have drawn a frame meanwhile. */
const IDLE_MS = 2;

export interface FirstItems<S> {
  count: number;
  /** Given the keys before the array and the array's first `count` items (all of them when it is shorter). */
  onFirst: (start: S) => void;
}

/**
 * A reader of a JSON object whose array under `key` may be long; the result is
 * the object as JSON.parse gives it. With `first`, its first items are handed
 * on, and drawn, before the rest is read.
 */
export function readArrayInRuns<T, S = T>(key: string, first?: FirstItems<S>, now: () => number = () => performance.now()): AnswerReader<T> {
  const items = new ArrayItems(key);
  const list: unknown[] = [];
  let told = !first;
  // Milliseconds of work since the page last drew, and when the last piece was done with.
  let worked = 0;
  let lastDone = -Infinity;
  return {
    async take(piece) {
      // Reading and decoding this piece counts as work too, unless the page was idle while it came.
      let at = now();
      worked = at - lastDone > IDLE_MS ? 0 : worked + (at - lastDone);
      items.push(piece);
      for (let run = items.next(RUN_CHARS); run !== null; run = items.next(RUN_CHARS)) {
        if (run) for (const item of JSON.parse(`[${run}]`) as unknown[]) list.push(item);
        const firstHere = !told && first && (list.length >= first.count || items.arrayDone);
        if (firstHere) {
          told = true;
          first.onFirst({ ...JSON.parse(`${items.head()}]}`), [key]: list.slice(0, first.count) } as S);
        }
        const done = now();
        worked += done - at;
        at = done;
        if (firstHere || worked >= TURN_MS) {
          await afterNextFrame();
          worked = 0;
          at = now();
        }
      }
      lastDone = now();
    },
    finish() {
      const value = JSON.parse(items.rest()) as Record<string, unknown>;
      if (items.arrayDone) value[key] = list;
      return value as T;
    },
  };
}
