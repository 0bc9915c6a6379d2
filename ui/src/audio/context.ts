// The page's one audio context: made on first use and suspended until
// playback wakes it.
let ctx: AudioContext | null = null;

export function audioContext(): AudioContext | null {
  if (ctx) return ctx;
  if (typeof AudioContext === "undefined") return null;
  try {
    ctx = new AudioContext();
    ctx.suspend().catch(() => {});
  } catch {
    return null;
  }
  return ctx;
}

/** The output's maximum channel count, 2 when it cannot be read. */
export function maxOutputChannels(): number {
  const n = audioContext()?.destination.maxChannelCount;
  return typeof n === "number" && n > 0 ? n : 2;
}
