// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import type { ListeningStats } from "../../src/api";
import { useListeningStats } from "../../src/pages/stats/use-listening-stats";
import type { StatsPeriod } from "../../src/pages/stats/stats-math";
import { useAppStore } from "../../src/stores/app-store";
import { holdCommand, toastLines } from "../support/commands";
import type { HeldCall } from "../support/commands";

let pending: HeldCall[];
const stats = (period: string, plays: number) => ({ period, plays }) as ListeningStats;

const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockReset();
  pending = holdCommand("listening_stats");
});
afterEach(cleanup);

describe("useListeningStats", () => {
  it("is stale while asking, then shows the answer", async () => {
    const { result } = renderHook(() => useListeningStats("month"));
    expect(result.current).toEqual({ stats: null, stale: true });
    expect(vi.mocked(invoke).mock.calls[0]).toEqual(["listening_stats", { period: "month" }]);
    await act(async () => pending[0].resolve(stats("month", 5)));
    expect(result.current).toEqual({ stats: stats("month", 5), stale: false });
  });

  it("a new period keeps the old numbers, stale, and drops an older answer that comes late", async () => {
    const { result, rerender } = renderHook(({ period }: { period: StatsPeriod }) => useListeningStats(period), {
      initialProps: { period: "month" },
    });
    await act(async () => pending[0].resolve(stats("month", 5)));
    rerender({ period: "year" });
    rerender({ period: "all" });
    expect(result.current).toEqual({ stats: stats("month", 5), stale: true });
    await act(async () => pending[2].resolve(stats("all", 90)));
    await act(async () => pending[1].resolve(stats("year", 20)));
    expect(result.current).toEqual({ stats: stats("all", 90), stale: false });
  });

  it("asks again when the library changes; a failure is a toast and keeps the numbers", async () => {
    const { result } = renderHook(() => useListeningStats("all"));
    await act(async () => pending[0].resolve(stats("all", 7)));
    act(() => useAppStore.getState().bumpLibrary());
    expect(pending).toHaveLength(2);
    expect(result.current.stale).toBe(true);
    await act(async () => pending[1].reject("database is locked"));
    expect(result.current).toEqual({ stats: stats("all", 7), stale: false });
    expect(toastLines()).toEqual(["error: database is locked"]);
  });
});
