// The engine's audio elements and the small steps it takes on them.

export const HAVE_CURRENT_DATA = 2;

export function makeElement(): HTMLAudioElement {
  const el = new Audio();
  el.preload = "auto";
  el.crossOrigin = "anonymous";
  return el;
}

export function hasSource(el: HTMLMediaElement): boolean {
  return Boolean(el.getAttribute("src"));
}

/** Pauses the element and empties it. */
export function release(el: HTMLMediaElement): void {
  el.pause();
  el.removeAttribute("src");
  el.load();
}

export function isAbort(e: unknown): boolean {
  return (e as { name?: string } | null)?.name === "AbortError";
}

/** A refusal caused by the source itself; the element's error event reports it. */
export function isSourceFailure(e: unknown, el: HTMLMediaElement): boolean {
  return (e as { name?: string } | null)?.name === "NotSupportedError" || el.error !== null;
}
