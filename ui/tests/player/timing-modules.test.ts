import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { systemClock } from "../../src/player/clock";
import { createErrorSkipper, ERROR_SKIP_MS, MAX_ERROR_SKIPS } from "../../src/player/error-skip";
import { createPlayCounter } from "../../src/player/play-count";
import { createRetryGate, RETRY_FIRST_MS, RETRY_MAX_MS } from "../../src/player/retry-gate";
import { createSaver, PERSIST_DEBOUNCE_MS, SAVE_WHILE_PLAYING_MS } from "../../src/player/saving";
import type { Song } from "../../src/player/types";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("saving", () => {
  it("saves once after a burst of changes settles", () => {
    const save = vi.fn();
    const saver = createSaver(systemClock, save, () => false);
    saver.persist();
    vi.advanceTimersByTime(PERSIST_DEBOUNCE_MS - 1);
    saver.persist();
    vi.advanceTimersByTime(PERSIST_DEBOUNCE_MS - 1);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("saves now and then only while playing", () => {
    const save = vi.fn();
    let playing = false;
    createSaver(systemClock, save, () => playing);
    vi.advanceTimersByTime(SAVE_WHILE_PLAYING_MS * 2);
    expect(save).not.toHaveBeenCalled();
    playing = true;
    vi.advanceTimersByTime(SAVE_WHILE_PLAYING_MS * 3);
    expect(save).toHaveBeenCalledTimes(3);
  });
});

describe("play counting", () => {
  const song = { id: 9, duration: 200 } as Song;
  const state = { current: song, duration: 200 };

  it.each<[string, { paused: boolean; currentTime: number }, boolean]>([
    ["playing past the threshold", { paused: false, currentTime: 100 }, true],
    ["playing before the threshold", { paused: false, currentTime: 10 }, false],
    ["paused past the threshold (a restored position)", { paused: true, currentTime: 150 }, false],
  ])("%s", (_name, el, counts) => {
    const record = vi.fn();
    createPlayCounter(record).check(el, state);
    expect(record).toHaveBeenCalledTimes(counts ? 1 : 0);
  });

  it("counts a load once, and again after a reset", () => {
    const record = vi.fn();
    const counter = createPlayCounter(record);
    const el = { paused: false, currentTime: 150 };
    counter.check(el, state);
    counter.check(el, state);
    expect(record).toHaveBeenCalledTimes(1);
    counter.reset();
    counter.check(el, state);
    expect(record).toHaveBeenCalledTimes(2);
    expect(record).toHaveBeenCalledWith(9);
  });

  it("counts nothing without a song", () => {
    const record = vi.fn();
    createPlayCounter(record).check({ paused: false, currentTime: 999 }, { current: null, duration: 0 });
    expect(record).not.toHaveBeenCalled();
  });
});

describe("error skipping", () => {
  it("moves on after a pause, unless another song was chosen meanwhile", () => {
    let generation = 1;
    const skip = vi.fn();
    const skipper = createErrorSkipper(systemClock, () => generation, skip);
    skipper.failed();
    vi.advanceTimersByTime(ERROR_SKIP_MS - 1);
    expect(skip).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(skip).toHaveBeenCalledTimes(1);

    skipper.failed();
    generation = 2;
    vi.advanceTimersByTime(ERROR_SKIP_MS);
    expect(skip).toHaveBeenCalledTimes(1);
  });

  it("stops after a run of failures, and starts again once something played", () => {
    const skip = vi.fn();
    const skipper = createErrorSkipper(systemClock, () => 1, skip);
    for (let i = 0; i < MAX_ERROR_SKIPS + 2; i++) {
      skipper.failed();
      vi.advanceTimersByTime(ERROR_SKIP_MS);
    }
    expect(skip).toHaveBeenCalledTimes(MAX_ERROR_SKIPS - 1);
    skipper.played();
    skipper.failed();
    vi.advanceTimersByTime(ERROR_SKIP_MS);
    expect(skip).toHaveBeenCalledTimes(MAX_ERROR_SKIPS);
  });
});

describe("retry spacing", () => {
  it("doubles the wait after each failure up to the ceiling, and starts afresh for other work", () => {
    const gate = createRetryGate(systemClock);
    const waits: number[] = [];
    for (let i = 0; i < 10; i++) {
      gate.failed("a");
      let waited = 0;
      while (!gate.open("a")) {
        vi.advanceTimersByTime(100);
        waited += 100;
      }
      waits.push(waited);
    }
    expect(waits.slice(0, 4)).toEqual([RETRY_FIRST_MS, RETRY_FIRST_MS * 2, RETRY_FIRST_MS * 4, RETRY_FIRST_MS * 8]);
    expect(Math.max(...waits)).toBe(RETRY_MAX_MS);
    expect(gate.open("b")).toBe(true);
    gate.failed("b");
    expect(gate.open("b")).toBe(false);
    vi.advanceTimersByTime(RETRY_FIRST_MS);
    expect(gate.open("b")).toBe(true);
  });

  it("opens at once after a success", () => {
    const gate = createRetryGate(systemClock);
    gate.failed("a");
    gate.succeeded("a");
    expect(gate.open("a")).toBe(true);
    gate.failed("a");
    vi.advanceTimersByTime(RETRY_FIRST_MS - 1);
    expect(gate.open("a")).toBe(false);
  });
});
