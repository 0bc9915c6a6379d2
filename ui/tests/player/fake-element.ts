// A stand-in for an audio element: records what the player does to it and lets
// a test play its part (metadata, time passing, the end, errors).
export class FakeElement extends EventTarget {
  paused = true;
  currentTime = 0;
  duration = NaN;
  readyState = 0;
  volume = 1;
  error: unknown = null;
  preload = "auto";
  crossOrigin: string | null = null;
  played = 0;
  private source: string | null = null;

  get src(): string {
    return this.source ?? "";
  }
  set src(value: string) {
    this.source = value;
  }
  getAttribute(name: string): string | null {
    return name === "src" ? this.source : null;
  }
  removeAttribute(name: string): void {
    if (name === "src") this.source = null;
  }
  load(): void {}
  play(): Promise<void> {
    this.played += 1;
    this.paused = false;
    this.dispatchEvent(new Event("play"));
    return Promise.resolve();
  }
  pause(): void {
    if (this.paused) return;
    this.paused = true;
    this.dispatchEvent(new Event("pause"));
  }

  /** The file loaded: its length is known and it can play. */
  loaded(duration: number): void {
    this.duration = duration;
    this.readyState = 4;
    this.dispatchEvent(new Event("loadedmetadata"));
  }
  /** Playback reached `seconds`. */
  at(seconds: number): void {
    this.currentTime = seconds;
    this.dispatchEvent(new Event("timeupdate"));
  }
  fire(name: "playing" | "ended" | "error"): void {
    this.dispatchEvent(new Event(name));
  }
}

export const fakePair = (): [FakeElement, FakeElement] => [new FakeElement(), new FakeElement()];
export const asElements = (pair: [FakeElement, FakeElement]) =>
  pair as unknown as [HTMLAudioElement, HTMLAudioElement];
