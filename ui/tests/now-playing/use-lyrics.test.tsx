// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import { useLyrics } from "../../src/pages/now-playing/use-lyrics";
import { useAppStore } from "../../src/stores/app-store";
import { holdCommand } from "../support/commands";
import type { HeldCall } from "../support/commands";

// Each ask waits until the test answers it.
let pending: HeldCall[];
const answer = async (i: number, value: unknown) => act(async () => pending[i].resolve(value));

const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockReset();
  pending = holdCommand("song_lyrics");
});
afterEach(cleanup);

describe("useLyrics", () => {
  it.each([
    ["synced lyrics", { source: "lrc", text: "[00:01]One" }, { source: "lrc", text: "[00:01]One" }],
    ["no lyrics", null, null],
    ["an answer without text", { source: "tag" }, null],
  ])("%s: undefined while asking, then the answer", async (_name, value, shown) => {
    const { result } = renderHook(() => useLyrics(4));
    expect(result.current).toBeUndefined();
    expect(vi.mocked(invoke).mock.calls[0]).toEqual(["song_lyrics", { songId: 4 }]);
    await answer(0, value);
    expect(result.current).toEqual(shown);
  });

  it("a failed ask shows no lyrics", async () => {
    const { result } = renderHook(() => useLyrics(4));
    await act(async () => pending[0].reject("Song not found"));
    expect(result.current).toBeNull();
  });

  it("another song asks again and never shows the first song's late answer", async () => {
    const { result, rerender } = renderHook(({ id }) => useLyrics(id), { initialProps: { id: 1 } });
    rerender({ id: 2 });
    expect(pending.map((p) => p.args.songId)).toEqual([1, 2]);
    await answer(0, { source: "tag", text: "first" });
    expect(result.current).toBeUndefined();
    await answer(1, { source: "tag", text: "second" });
    expect(result.current).toEqual({ source: "tag", text: "second" });
  });

  it("a library change asks again and shows nothing old meanwhile", async () => {
    const { result } = renderHook(() => useLyrics(4));
    await answer(0, { source: "tag", text: "old" });
    act(() => useAppStore.getState().bumpLibrary());
    expect(result.current).toBeUndefined();
    await answer(1, { source: "lrc", text: "[00:02]new" });
    expect(result.current).toEqual({ source: "lrc", text: "[00:02]new" });
  });
});
