// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));
// No event connection in these tests: the player's radio listens from the start.
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}), listenOnce: vi.fn(), emit: vi.fn(async () => {}), emitTo: vi.fn(async () => {}) }));
// Rendering whole pages is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

import { invoke } from "../../src/bridge/invoke";
import { usePlayerStore } from "../../src/player/player";
import { LyricsPanel } from "../../src/pages/now-playing/LyricsPanel";
import type { Song } from "../../src/api/records";

const song = { id: 4, title: "Tune" } as Song;
const answer = (value: unknown) => vi.mocked(invoke).mockImplementation(async () => value);

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  Element.prototype.scrollTo = () => {};
  usePlayerStore.setState({ position: 0 });
});
afterEach(cleanup);

describe("the lyrics panel", () => {
  it("highlights the line sung now and seeks to a clicked line", async () => {
    const seek = vi.fn();
    usePlayerStore.setState({ seek });
    answer({ source: "lrc", text: "[00:01]First\n[00:03]Second\n[00:05]" });
    render(<LyricsPanel song={song} />);
    await screen.findByText("First");
    expect(document.querySelector('[aria-current="true"]')).toBeNull();
    // The current line is read once the panel has drawn the position; a render
    // that a busy machine delays must not read an older one.
    const current = () => document.querySelector('[aria-current="true"]')?.textContent;
    act(() => usePlayerStore.setState({ position: 3 }));
    await waitFor(() => expect(current()).toBe("Second"));
    act(() => usePlayerStore.setState({ position: 5.2 }));
    await waitFor(() => expect(current()).toBe("♪"));
    fireEvent.click(screen.getByText("First"));
    expect(seek).toHaveBeenCalledWith(1);
    expect(screen.getByText(".lrc file")).toBeTruthy();
  });

  it("shows markup in lyrics as text", async () => {
    answer({ source: "tag", text: '<img src=x onerror="alert(1)">\n<b>bold</b>' });
    render(<LyricsPanel song={song} />);
    await screen.findByText("<b>bold</b>");
    expect(document.querySelector("img")).toBeNull();
    expect(document.querySelector("b")).toBeNull();
    expect(screen.getByText("from tags")).toBeTruthy();
  });

  it.each([
    ["no lyrics", async () => null],
    ["a failed request", async () => Promise.reject("boom")],
    ["lyrics of metadata only", async () => ({ source: "lrc", text: "[ti:x]\n[ar:y]" })],
  ])("%s says there are none", async (_name, reply) => {
    vi.mocked(invoke).mockImplementation(reply as () => Promise<unknown>);
    render(<LyricsPanel song={song} />);
    expect(screen.getByText("Looking for lyrics…")).toBeTruthy();
    await screen.findByText("No lyrics for this song.");
  });
});
