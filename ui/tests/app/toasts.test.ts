import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => []) }));

import { useAppStore } from "../../src/stores/app-store";
import { errorText } from "../../src/stores/toasts";

const initial = useAppStore.getState();
beforeEach(() => {
  vi.useFakeTimers();
  useAppStore.setState(initial, true);
});
afterEach(() => vi.useRealTimers());

const texts = () => useAppStore.getState().toasts.map((t) => t.text);

describe("toasts", () => {
  it("a fifth toast pushes out the oldest at once", () => {
    for (const t of ["1", "2", "3", "4"]) useAppStore.getState().toast(t);
    expect(texts()).toEqual(["1", "2", "3", "4"]);
    useAppStore.getState().toast("5", "error");
    expect(texts()).toEqual(["2", "3", "4", "5"]);
    const ids = useAppStore.getState().toasts.map((t) => t.id);
    expect(new Set(ids).size).toBe(4);
  });

  it("an info toast stays 3.5 s, an error toast 6 s", () => {
    useAppStore.getState().toast("info");
    useAppStore.getState().toast("error", "error");
    vi.advanceTimersByTime(3499);
    expect(texts()).toEqual(["info", "error"]);
    vi.advanceTimersByTime(1);
    expect(texts()).toEqual(["error"]);
    vi.advanceTimersByTime(2499);
    expect(texts()).toEqual(["error"]);
    vi.advanceTimersByTime(1);
    expect(texts()).toEqual([]);
  });

  it("the timer of a pushed-out toast removes nothing else", () => {
    const { toast } = useAppStore.getState();
    toast("old");
    vi.advanceTimersByTime(3000);
    for (const t of ["a", "b", "c", "d"]) useAppStore.getState().toast(t, "error");
    vi.advanceTimersByTime(600);
    expect(texts()).toEqual(["a", "b", "c", "d"]);
  });

  it.each([
    ["Song not found", "Song not found"],
    [new Error("boom"), "boom"],
    [42, "42"],
  ])("the text of a failure %s", (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
