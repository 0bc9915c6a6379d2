// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));
// No event connection in these tests: the player's radio listens from the start.
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}), listenOnce: vi.fn(), emit: vi.fn(async () => {}), emitTo: vi.fn(async () => {}) }));
// Rendering whole pages is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

import { invoke } from "../../src/bridge/invoke";
import { usePlayerStore } from "../../src/player/player";
import { ScrollContext } from "../../src/hooks/scroll-context";
import { QueuePanel } from "../../src/pages/now-playing/QueuePanel";
import { queueLine, queuePageLine, queueRange, scrollForIndex, timeLeft } from "../../src/pages/now-playing/queue-rows";
import { asTape, tapeHolds, tapeProgress } from "../../src/pages/now-playing/tape";
import { blockIds, QueuePage } from "../../src/pages/queue/QueuePage";
import { SongCache } from "../../src/player/song-cache";
import type { Song } from "../../src/api/records";

const song = (id: number, duration = 30): Song => ({ id, title: `Song ${id}`, artist: `Artist ${id}`, duration, albumId: null }) as Song;

describe("queue panel rows", () => {
  it.each([
    [0, 600, 10_000, [0, 20]],
    [5200, 600, 10_000, [92, 120]],
    [0, 600, 3, [0, 3]],
    [520_000, 600, 10_000, [9992, 10_000]],
    [0, 600, 0, [0, 0]],
  ])("offset %d, height %d, %d entries", (offset, height, length, range) => {
    expect(queueRange(offset, height, length)).toEqual(range);
  });

  it.each([
    [0, 0, 600, null],
    [10, 0, 600, null],
    [11, 0, 600, 520],
    [3, 500, 600, 104],
    [0, 500, 600, 0],
  ])("index %d at offset %d scrolls to %s", (index, offset, height, to) => {
    expect(scrollForIndex(index, offset, height)).toBe(to);
  });

  it.each([
    [3, 2, 0, "Song 3 of 3"],
    [3, 0, 60, "Song 1 of 3 · 2 songs left"],
    [3, 0, 360, "Song 1 of 3 · 2 songs left (6 min)"],
    [2, 0, 61, "Song 1 of 2 · 1 song left (1 min)"],
    [0, 0, 0, "Nothing queued"],
  ])("%d songs at %d, %d s left", (length, index, left, text) => {
    expect(queueLine(length, index, left)).toBe(text);
  });

  it.each([
    [3, 0, "Song 1 of 3 songs · 2 songs up next"],
    [3, 2, "Song 3 of 3 songs · 0 songs up next"],
    [2, 0, "Song 1 of 2 songs · 1 song up next"],
    [1, 0, "Song 1 of 1 song · 0 songs up next"],
  ])("page line, %d songs at %d", (length, index, text) => {
    expect(queuePageLine(length, index)).toBe(text);
  });

  it("time left counts the cached songs after the current one", () => {
    expect(timeLeft([1, 2, 3, 4], 1, new Map([[1, song(1, 100)], [3, song(3, 180)]]))).toBe(180);
  });
});

describe("the queue page's blocks", () => {
  const q = Array.from({ length: 450 }, (_, i) => i);
  it.each([
    [0, 10, 0, 200],
    [195, 205, 0, 400],
    [200, 200, 0, 0],
    [430, 450, 400, 450],
  ])("rows %d..%d ask for entries %d..%d", (start, end, from, to) => {
    expect(blockIds(q, start, end)).toEqual(q.slice(from, to));
  });
});

describe("mixtape progress", () => {
  const tape = asTape({ label: "Road", color: "#abc", tape: "C-60", ids: [1, 2, 3, 4], sides: ["A", "A", "B", "B"], durations: [100, 200, 300, 100] })!;
  it.each([
    [0, 50, "A", 50 / 300],
    [1, 0, "A", 100 / 300],
    [2, 0, "B", 0],
    [3, 100, "B", 400 / 400],
  ])("position %d at %d s", (index, position, side, progress) => {
    const p = tapeProgress(tape, index, position, true);
    expect(p.side).toBe(side);
    expect(p.progress).toBeCloseTo(progress);
  });

  it("only a tape whose entry is the queue's plays", () => {
    expect(tapeHolds(tape, [1, 2, 3, 4], 2)).toBe(true);
    expect(tapeHolds(tape, [1, 2, 9, 4], 2)).toBe(false);
    expect(tapeHolds(null, [1], 0)).toBe(false);
    expect(asTape({ label: "x" })).toBeNull();
  });
});

const bigQueue = Array.from({ length: 10_000 }, (_, i) => i + 1);
const asked = () =>
  vi
    .mocked(invoke)
    .mock.calls.filter(([name]) => name === "get_songs")
    .map(([, args]) => (args as { ids: number[] }).ids);

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockImplementation(async (name: string, args?: unknown) =>
    name === "get_songs" ? (args as { ids: number[] }).ids.map((id) => song(id)) : null,
  );
  usePlayerStore.setState({ queue: bigQueue, index: 0, songs: SongCache.empty(), tape: null, current: null });
});
afterEach(cleanup);

describe("the queue panel with 10,000 songs", () => {
  it("draws and asks for the rows in view only", async () => {
    render(<QueuePanel onHide={() => {}} />);
    await screen.findByRole("button", { name: "Play Song 1" });
    const rows = document.querySelectorAll("[data-queue-row]");
    expect(rows.length).toBeLessThanOrEqual(30);
    expect(asked().flat().length).toBe(rows.length);
    expect(screen.getByText(`Song 1 of 10000 · ${(9_999).toLocaleString()} songs left (10 min)`)).toBeTruthy();
  });

  it("marks the first song of side B and reads the tape's label", async () => {
    usePlayerStore.setState({
      queue: [1, 2, 3],
      tape: { label: "Road Trip", color: "#abc", tape: "C-60", ids: [1, 2, 3], sides: ["A", "B", "B"], durations: [30, 30, 30] },
    });
    render(<QueuePanel onHide={() => {}} />);
    await screen.findByText("Artist 2", { exact: false });
    expect(screen.getByRole("button", { name: "Road Trip" })).toBeTruthy();
    expect(document.querySelector('[data-queue-row="1"]')!.textContent).toContain("Side B · Artist 2");
    expect(document.querySelector('[data-queue-row="2"]')!.textContent).not.toContain("Side B");
  });

  it("Enter plays an entry, Clear removes what follows", async () => {
    const jump = vi.fn();
    const clearUpcoming = vi.fn();
    usePlayerStore.setState({ queue: [1, 2, 3], jump, clearUpcoming });
    render(<QueuePanel onHide={() => {}} />);
    fireEvent.keyDown(await screen.findByRole("button", { name: "Play Song 3" }), { key: "Enter" });
    expect(jump).toHaveBeenCalledWith(2);
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(clearUpcoming).toHaveBeenCalled();
  });
});

describe("the queue page with 10,000 songs", () => {
  it("lists the queue virtually and asks for the shown rows only", async () => {
    const scroller = document.createElement("div");
    document.body.appendChild(scroller);
    render(
      <ScrollContext.Provider value={scroller}>
        <QueuePage />
      </ScrollContext.Provider>,
    );
    await screen.findByText("Song 1", { selector: "span" });
    expect(screen.getByText(`Song 1 of ${(10_000).toLocaleString()} songs · ${(9_999).toLocaleString()} songs up next`)).toBeTruthy();
    const ids = asked().flat();
    expect(ids.length).toBeGreaterThan(0);
    expect(ids).toEqual(bigQueue.slice(0, 200));
    expect(document.querySelectorAll("[data-row-index]").length).toBeLessThanOrEqual(80);
    // A new order asks for the songs now in the same rows.
    await act(async () => usePlayerStore.setState({ queue: [...bigQueue].reverse() }));
    expect(asked().flat()).toContain(10_000);
    await screen.findByText("Song 10000", { selector: "span" });
    await act(async () => usePlayerStore.setState({ queue: [] }));
    expect(screen.getByText("The queue is empty")).toBeTruthy();
  });
});
