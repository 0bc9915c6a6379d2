// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));

import { invoke } from "../../src/bridge/invoke";
import { DialogHost } from "../../src/dialogs/DialogHost";
import { DelayedSave } from "../../src/pages/playlist/delayed-save";
import { useAppStore } from "../../src/stores/app-store";
import type { Playlist } from "../../src/api/records";

const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockReset();
});
afterEach(cleanup);

const calls = (name: string) => vi.mocked(invoke).mock.calls.filter(([n]) => n === name);
const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));

describe("the smart playlist dialog", () => {
  it("creates with the rules cleaned and goes to the new playlist", async () => {
    vi.mocked(invoke).mockImplementation(async (name) => {
      if (name === "genre_names") return ["Film", "Pop"];
      if (name === "new_playlist") return { id: 9, name: "Smart Playlist", kind: "smart", rules: null, meta: null, songCount: 0 };
      return [];
    });
    useAppStore.getState().openDialog({ kind: "smart" });
    render(<DialogHost />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Add rule" }));
    fireEvent.change(screen.getByPlaceholderText("no limit"), { target: { value: "0" } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await flush();
    const [[, args]] = calls("new_playlist");
    expect(args).toMatchObject({ name: "Smart Playlist", kind: "smart" });
    expect(JSON.parse((args as { rules: string }).rules)).toEqual({
      match: "all",
      rules: [
        { field: "year", op: "gte", value: 1990 },
        { field: "year", op: "lte", value: 1999 },
      ],
      sort: "album",
      limit: null,
    });
    expect(useAppStore.getState().route).toEqual({ name: "playlist", id: 9 });
    expect(useAppStore.getState().dialog).toBeNull();
  });

  it("a refusal shows its text, keeps the dialog open and changes nothing", async () => {
    const playlist: Playlist = {
      id: 4,
      name: "Nineties",
      kind: "smart",
      rules: JSON.stringify({ match: "any", rules: [{ field: "genre", op: "is", value: "Film" }], sort: "year", limit: 5 }),
      meta: null,
      songCount: 3,
    };
    useAppStore.setState({ playlists: [playlist] });
    vi.mocked(invoke).mockImplementation(async (name) => {
      if (name === "edit_playlist") throw "Invalid rules: too deep";
      return [];
    });
    useAppStore.getState().openDialog({ kind: "smart", playlist });
    render(<DialogHost />);
    await flush();
    expect(screen.getByRole("dialog", { name: "Edit Smart Playlist" })).toBeTruthy();
    expect((screen.getByLabelText("Value") as HTMLInputElement).value).toBe("Film");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await flush();
    expect(calls("edit_playlist")).toHaveLength(1);
    expect(useAppStore.getState().toasts.map((t) => [t.text, t.kind])).toEqual([["Invalid rules: too deep", "error"]]);
    expect(useAppStore.getState().dialog).not.toBeNull();
    expect(useAppStore.getState().route).toEqual(initial.route);
    expect(useAppStore.getState().libraryVersion).toBe(initial.libraryVersion);
  });
});

describe("a delayed save", () => {
  it("stores only the newest value after the delay, and at once when flushed", () => {
    vi.useFakeTimers();
    try {
      const stored: string[] = [];
      const saver = new DelayedSave<string>((v) => stored.push(v), 400);
      saver.schedule("a");
      vi.advanceTimersByTime(300);
      saver.schedule("ab");
      vi.advanceTimersByTime(399);
      expect(stored).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(stored).toEqual(["ab"]);
      saver.schedule("abc");
      saver.flush();
      saver.flush();
      expect(stored).toEqual(["ab", "abc"]);
      vi.advanceTimersByTime(1000);
      expect(stored).toEqual(["ab", "abc"]);
    } finally {
      vi.useRealTimers();
    }
  });
});
