// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({
  handlers: new Map<string, (e: { payload: unknown }) => void>(),
  emitted: [] as [string, unknown][],
  invoked: [] as string[],
}));

vi.mock("../../src/bridge/events", () => ({
  listen: async (name: string, handler: (e: { payload: unknown }) => void) => {
    bridge.handlers.set(name, handler);
    return () => bridge.handlers.delete(name);
  },
  emit: async (name: string, payload?: unknown) => {
    bridge.emitted.push([name, payload]);
  },
}));
vi.mock("../../src/bridge/invoke", () => ({
  invoke: async (name: string) => {
    bridge.invoked.push(name);
    return null;
  },
}));

import { MiniPlayer } from "../../src/mini/MiniPlayer";

const flush = () => act(async () => {});

beforeEach(() => {
  bridge.handlers.clear();
  bridge.emitted = [];
  bridge.invoked = [];
});
afterEach(cleanup);

const state = (over: Record<string, unknown>) => ({
  songId: 3, title: "Alpha Tone", artist: "Gen", album: "One", albumId: 9, artworkPath: null,
  isPlaying: true, position: 61, duration: 120, hasQueue: true, radio: false, ...over,
});

describe("mini player", () => {
  it("asks for the state on mount and shows the empty state until it comes", async () => {
    render(<MiniPlayer />);
    await flush();
    expect(document.body.classList.contains("mini")).toBe(true);
    expect(bridge.emitted).toEqual([["player-state-request", undefined]]);
    expect(screen.getByText("Nothing playing")).toBeTruthy();
    expect(screen.getByText("Orvanta")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Play" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getAllByText("0:00")).toHaveLength(2);
  });

  it("shows each state and sends its buttons to the main window", async () => {
    render(<MiniPlayer />);
    await flush();
    act(() => bridge.handlers.get("player-state")!({ payload: state({}) }));
    expect(screen.getByText("Alpha Tone")).toBeTruthy();
    expect(screen.getByText("1:01")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Pause" }));
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    fireEvent.click(screen.getByRole("button", { name: "Show Orvanta" }));
    fireEvent.click(screen.getByRole("button", { name: "Close mini player" }));
    await flush();
    expect(bridge.emitted.slice(1)).toEqual([
      ["player-command", { action: "toggle" }],
      ["player-command", { action: "next" }],
    ]);
    expect(bridge.invoked).toEqual(["show_main_window", "toggle_mini_player"]);
  });

  it("radio: a live line and no Previous or Next", async () => {
    render(<MiniPlayer />);
    await flush();
    act(() => bridge.handlers.get("player-state")!({ payload: state({ songId: null, radio: true, duration: 0, position: 5 }) }));
    expect(screen.getByText("LIVE · 0:05", { exact: false })).toBeTruthy();
    expect((screen.getByRole("button", { name: "Next" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Previous" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Pause" }) as HTMLButtonElement).disabled).toBe(false);
  });
});
