// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import { SearchPage } from "../../src/pages/search/SearchPage";
import { useAppStore } from "../../src/stores/app-store";

const initial = useAppStore.getState();
let answers: Map<string, (v: unknown) => void>;
beforeEach(() => {
  useAppStore.setState({ ...initial, route: { name: "search" } }, true);
  answers = new Map();
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockImplementation(
    (name, args) =>
      new Promise((resolve) => {
        if (name === "search_library") answers.set((args as { query: string }).query, resolve);
        else resolve([]);
      }),
  );
});
afterEach(cleanup);

const searches = () => vi.mocked(invoke).mock.calls.filter(([n]) => n === "search_library").map(([, a]) => (a as { query: string }).query);
const results = (title: string) => ({
  albums: [],
  songs: [],
  artists: [],
  playlists: [{ id: 1, name: title, kind: "normal", rules: null, meta: null, songCount: 2 }],
});

describe("the search page", () => {
  it("asks once per settled text and never shows an older text's answer", async () => {
    useAppStore.setState({ query: "ra" });
    render(<SearchPage />);
    await act(async () => useAppStore.setState({ query: "rain " }));
    // Blanks around the text make no new search.
    await act(async () => useAppStore.setState({ query: "rain" }));
    expect(searches()).toEqual(["ra", "rain"]);
    await act(async () => answers.get("rain")!(results("Rain mix")));
    await act(async () => answers.get("ra")!(results("Raga mix")));
    expect(screen.getByText("Rain mix")).toBeTruthy();
    expect(screen.queryByText("Raga mix")).toBeNull();
  });

  it("shows the empty result with the text in curly quotes", async () => {
    useAppStore.setState({ query: "xyzzy" });
    render(<SearchPage />);
    await act(async () => answers.get("xyzzy")!({ albums: [], songs: [], artists: [], playlists: [] }));
    expect(screen.getByText("No results for “xyzzy”")).toBeTruthy();
  });
});
