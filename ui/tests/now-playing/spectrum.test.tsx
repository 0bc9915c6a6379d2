// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));
// No event connection in these tests: the player's radio listens from the start.
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}), listenOnce: vi.fn(), emit: vi.fn(async () => {}), emitTo: vi.fn(async () => {}) }));
// Rendering whole pages is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });
vi.mock("../../src/audio/sound-sync", async (load) => ({
  ...(await load<typeof import("../../src/audio/sound-sync")>()),
  insertGraphNow: vi.fn(),
}));

import { usePlayerStore } from "../../src/player/player";
import { barBins, barBox, BAR_COUNT, newBars, stepBars } from "../../src/pages/now-playing/spectrum-bars";
import { Spectrum } from "../../src/pages/now-playing/Spectrum";

describe("spectrum bars", () => {
  it.each([
    // 48 kHz, FFT 2048: bins of 23.4 Hz; the first bar (40-45 Hz) is bin 1 alone.
    [48000, 2048, 0, [1, 2]],
    [48000, 2048, 47, [602, 683]],
    [44100, 2048, 24, [37, 43]],
  ])("at %d Hz with FFT %d bar %d reads bins %j", (rate, fft, bar, bins) => {
    expect(barBins(rate, fft)[bar]).toEqual(bins);
  });

  it("every bar reads at least one bin and the bars cover 40 Hz to 16 kHz", () => {
    const bins = barBins(48000, 2048);
    expect(bins).toHaveLength(BAR_COUNT);
    for (const [first, end] of bins) expect(end).toBeGreaterThan(first);
    expect(bins[BAR_COUNT - 1][1] * (48000 / 2048)).toBeGreaterThanOrEqual(16000);
  });

  it("bars jump up at once, ease down, lift high bars more and fall when there is no data", () => {
    const bins = barBins(48000, 2048);
    const bars = newBars();
    const loud = new Uint8Array(1024).fill(255);
    expect(stepBars(bars, loud, bins)).toBe(true);
    expect(bars.values[0]).toBeCloseTo(0.85);
    expect(bars.values[47]).toBe(1);
    const half = new Uint8Array(1024).fill(0);
    stepBars(bars, half, bins);
    expect(bars.values[0]).toBeCloseTo(0.85 * 0.85);
    expect(bars.peaks[0]).toBeCloseTo(0.85 - 0.012);
    const before = bars.values[10];
    stepBars(bars, null, bins);
    expect(bars.values[10]).toBeCloseTo(before * 0.88);
    for (let i = 0; i < 200; i++) stepBars(bars, null, bins);
    expect(stepBars(bars, null, bins)).toBe(false);
  });

  it.each([
    [0, 0, 0, 480, 100, { x: 1.4, width: 7.2, top: 76, height: 2, capTop: null }],
    [1, 1, 1, 480, 100, { x: 11.4, width: 7.2, top: 78 - 74.88, height: 74.88, capTop: 78 - 74.88 - 4 }],
  ])("bar %d at value %d, peak %d", (i, value, peak, w, h, box) => {
    const got = barBox(i, value, peak, w, h);
    for (const [k, v] of Object.entries(box)) {
      if (v === null) expect(got[k as keyof typeof got]).toBeNull();
      else expect(got[k as keyof typeof got]).toBeCloseTo(v as number);
    }
  });
});

describe("the spectrum's frames", () => {
  let frames: Map<number, FrameRequestCallback>;
  let nextId = 0;
  let hidden = false;

  beforeEach(() => {
    frames = new Map();
    hidden = false;
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
      frames.set(++nextId, cb);
      return nextId;
    });
    vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
    vi.stubGlobal("Path2D", class { rect() {} roundRect() {} });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
    const ctx = new Proxy({}, { get: (_t, k) => (k === "createLinearGradient" ? () => ({ addColorStop() {} }) : () => {}) });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(ctx as unknown as CanvasRenderingContext2D);
    usePlayerStore.setState({ isPlaying: true });
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const runFrames = (n: number) => {
    let ran = 0;
    for (let k = 0; k < n; k++) {
      const pending = [...frames.values()];
      frames.clear();
      if (pending.length === 0) break;
      for (const cb of pending) cb(0);
      ran += 1;
    }
    return ran;
  };

  it("asks for frames while playing, none while the window is hidden, none after the page closes", () => {
    const { unmount } = render(<Spectrum />);
    expect(runFrames(5)).toBe(5);
    hidden = true;
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(runFrames(5)).toBe(0);
    hidden = false;
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(runFrames(3)).toBe(3);
    unmount();
    expect(runFrames(3)).toBe(0);
  });

  it("pausing stops the loop once the bars have settled", () => {
    render(<Spectrum />);
    runFrames(3);
    act(() => usePlayerStore.setState({ isPlaying: false }));
    // Values start afresh at 0: one frame, then nothing moves.
    expect(runFrames(10)).toBe(1);
  });
});
