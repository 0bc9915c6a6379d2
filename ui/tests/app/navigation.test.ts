import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => []) }));

import { useAppStore } from "../../src/stores/app-store";
import { HISTORY_LIMIT, popRoute, pushRoute } from "../../src/stores/route";
import type { Route } from "../../src/stores/route";

const albums: Route = { name: "albums" };
const album = (id: number): Route => ({ name: "album", id });
const initial = useAppStore.getState();

beforeEach(() => useAppStore.setState(initial, true));

describe("route history", () => {
  it.each([
    ["a new route pushes the current one", { route: albums, history: [] }, album(1), album(1), [albums]],
    ["the same route changes nothing", { route: album(1), history: [albums] }, album(1), album(1), [albums]],
    ["an equal record is the same route", { route: { name: "folder", path: "/m" } as Route, history: [] }, { name: "folder", path: "/m" } as Route, { name: "folder", path: "/m" }, []],
    ["a different folder path is a new route", { route: { name: "folder", path: null } as Route, history: [] }, { name: "folder", path: "/m" } as Route, { name: "folder", path: "/m" }, [{ name: "folder", path: null }]],
  ])("%s", (_name, nav, next, route, history) => {
    const result = pushRoute(nav, next);
    expect(result.route).toEqual(route);
    expect(result.history).toEqual(history);
  });

  it("keeps the last 50 routes after 60 navigations, and back walks only through them", () => {
    const { go, back } = useAppStore.getState();
    for (let i = 1; i <= 60; i++) go(album(i));
    expect(useAppStore.getState().history).toHaveLength(HISTORY_LIMIT);
    expect(useAppStore.getState().history[0]).toEqual(album(10));
    for (let i = 0; i < 55; i++) back();
    expect(useAppStore.getState().route).toEqual(album(10));
    expect(useAppStore.getState().history).toEqual([]);
  });

  it("back without history changes nothing", () => {
    expect(popRoute({ route: albums, history: [] })).toEqual({ route: albums, history: [] });
  });
});

describe("setQuery", () => {
  it("opens search for text, not for blanks, and clearing on search goes back", () => {
    const s = () => useAppStore.getState();
    s().go({ name: "songs" });
    s().setQuery("   ");
    expect(s().query).toBe("   ");
    expect(s().route).toEqual({ name: "songs" });
    s().setQuery("abba");
    expect(s().route).toEqual({ name: "search" });
    s().setQuery("abb");
    expect(s().history.filter((r) => r.name === "search")).toHaveLength(0);
    s().setQuery("");
    expect(s().route).toEqual({ name: "songs" });
  });
});
