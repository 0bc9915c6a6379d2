// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Station } from "../../src/api";

const calls: { name: string; args: unknown }[] = [];
let saved: Station[] = [];
let searchAnswer: (query: string) => Promise<Station[]> = async () => [];

vi.mock("../../src/bridge/invoke", () => ({
  invoke: vi.fn(async (name: string, args: Record<string, unknown>) => {
    calls.push({ name, args });
    switch (name) {
      case "radio_stations":
        return saved;
      case "radio_search":
        return searchAnswer(args.query as string);
      case "radio_save": {
        const s = { ...(args.station as Station), id: saved.length + 1 };
        if (!s.url.startsWith("http://") && !s.url.startsWith("https://"))
          throw "Radio links start with http:// or https://";
        saved = [...saved, s];
        return s;
      }
      default:
        return null;
    }
  }),
}));

vi.mock("../../src/player/player", async () => {
  const { create } = await import("zustand");
  const store = create<{
    radio: { station: Station; title: string | null; status: "connecting" | "playing" | "error" } | null;
    isPlaying: boolean;
    played: Station[];
    playRadio: (s: Station) => void;
    stopRadio: () => void;
    toggle: () => void;
  }>((set, get) => ({
    radio: null,
    isPlaying: false,
    played: [],
    playRadio: (station) => set({ played: [...get().played, station], radio: { station, title: null, status: "connecting" } }),
    stopRadio: () => set({ radio: null, isPlaying: false }),
    toggle: () => {},
  }));
  return { usePlayerStore: store };
});

import { usePlayerStore as fakePlayer } from "../../src/player/player";

const played = () => (fakePlayer.getState() as unknown as { played: Station[] }).played;
import { RadioPage } from "../../src/pages/radio/RadioPage";
import { useAppStore } from "../../src/stores/app-store";

const station = (uuid: string | null, name: string, url: string, over: Partial<Station> = {}): Station => ({
  id: 0,
  uuid,
  name,
  url,
  homepage: null,
  favicon: null,
  country: "India",
  codec: "MP3",
  bitrate: 128,
  tags: "film,tamil,90s,retro",
  ...over,
});

const flush = () => act(async () => {});

beforeEach(() => {
  calls.length = 0;
  saved = [];
  searchAnswer = async (q) => [station("u1", `${q} FM`, "http://s/1"), station(null, "Linked", "http://s/2")];
  localStorage.clear();
  fakePlayer.setState({ radio: null, isPlaying: false, played: [] } as never);
  useAppStore.setState({ toasts: [] });
});
afterEach(cleanup);

describe("RadioPage", () => {
  it("searches the stored query first and marks saved stations", async () => {
    saved = [station(null, "Mine", "http://s/2", { id: 7, uuid: null })];
    render(<RadioPage />);
    await flush();
    expect(calls.filter((c) => c.name === "radio_search").map((c) => c.args)).toEqual([{ query: "tamil" }]);
    expect(screen.getByRole("tab", { name: "My Stations (1)" })).toBeTruthy();
    expect(screen.getByText("tamil FM")).toBeTruthy();
    expect(screen.getAllByText("India · MP3 128 kbps · film, tamil, 90s")).toHaveLength(2);
    // The result without uuid has the saved one's link: the same station.
    expect(screen.getByRole("button", { name: "In My Stations" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Add to My Stations" })).toBeTruthy();
    expect(screen.getByText(/Station list from the community-run Radio Browser directory \(https:/)).toBeTruthy();
  });

  it("searches trimmed text, ignores blanks, and drops answers for older queries", async () => {
    let resolveOld: (v: Station[]) => void = () => {};
    searchAnswer = (q) =>
      q === "tamil" ? new Promise((r) => (resolveOld = r)) : Promise.resolve([station("j", "Jazz One", "http://j")]);
    render(<RadioPage />);
    const field = screen.getByRole("searchbox", { name: "Search stations" });
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.submit(field);
    fireEvent.change(field, { target: { value: "  jazz " } });
    fireEvent.submit(field);
    await flush();
    expect(calls.filter((c) => c.name === "radio_search").map((c) => c.args)).toEqual([
      { query: "tamil" },
      { query: "jazz" },
    ]);
    expect(localStorage.getItem("orvan.radioQuery")).toBe("jazz");
    await act(async () => resolveOld([station("t", "Old Answer", "http://t")]));
    expect(screen.queryByText("Old Answer")).toBeNull();
    expect(screen.getByText("Jazz One")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Jazz" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("shows the directory's failure and the empty answer in the page", async () => {
    searchAnswer = async () => {
      throw "Couldn't reach the station directory: timeout";
    };
    render(<RadioPage />);
    await flush();
    expect(screen.getByText("Couldn't load stations")).toBeTruthy();
    expect(screen.getByText("Couldn't reach the station directory: timeout")).toBeTruthy();
    expect(screen.getByText(/couldn't be reached\. Check your internet connection/)).toBeTruthy();
    searchAnswer = async () => [];
    fireEvent.click(screen.getByRole("button", { name: "Lofi" }));
    await flush();
    expect(screen.getByText("No stations for “lofi”")).toBeTruthy();
  });

  it("saves a result with its star and plays a row", async () => {
    render(<RadioPage />);
    await flush();
    fireEvent.click(screen.getAllByRole("button", { name: "Add to My Stations" })[1]);
    await flush();
    expect(useAppStore.getState().toasts.map((t) => t.text)).toContain("Added Linked to My Stations");
    expect(screen.getByRole("tab", { name: "My Stations (1)" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Play tamil FM" }));
    expect(played().map((s) => s.name)).toEqual(["tamil FM"]);
    expect(screen.getByRole("button", { name: "Save tamil FM" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Stop Radio" }));
    expect(fakePlayer.getState().radio).toBeNull();
  });

  it("adds a station by link, switches to My Stations and plays it", async () => {
    render(<RadioPage />);
    fireEvent.click(screen.getByRole("button", { name: /Add by Link/ }));
    const add = screen.getByRole("button", { name: "Add Station" }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("https://…"), { target: { value: "ftp://x/y" } });
    fireEvent.click(add);
    await flush();
    expect(useAppStore.getState().toasts.map((t) => t.text)).toEqual(["Radio links start with http:// or https://"]);
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("https://…"), { target: { value: " http://radio.example:8000/a.pls " } });
    fireEvent.click(add);
    await flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(played().map((s) => [s.name, s.url, s.id])).toEqual([["radio.example", "http://radio.example:8000/a.pls", 1]]);
    expect(localStorage.getItem("orvan.radioTab")).toBe("mine");
    expect(screen.getByRole("tab", { name: "My Stations (1)", selected: true })).toBeTruthy();
  });

  it("shows the stream title of the tuned station and removes saved ones", async () => {
    localStorage.setItem("orvan.radioTab", "mine");
    saved = [station("u1", "Saved FM", "http://s/1", { id: 3 })];
    render(<RadioPage />);
    await flush();
    act(() =>
      fakePlayer.setState({ radio: { station: saved[0], title: "Artist - Song", status: "playing" }, isPlaying: true } as never),
    );
    expect(screen.getByText("♪ Artist - Song")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Pause Saved FM" })).toBeTruthy();
    saved = [];
    fireEvent.click(screen.getByRole("button", { name: "Remove from My Stations" }));
    await flush();
    expect(calls.find((c) => c.name === "radio_remove")?.args).toEqual({ id: 3 });
    expect(screen.getByText("No saved stations yet")).toBeTruthy();
  });
});
