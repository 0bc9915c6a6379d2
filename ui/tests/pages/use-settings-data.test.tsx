// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import type { LibraryStats, Song } from "../../src/api";
import { useAppVersion, useDuplicates, useLibraryStats, useMissingSongs, useTagUndo } from "../../src/pages/settings/use-settings-data";
import { useAppStore } from "../../src/stores/app-store";
import { answerCommands, callsOf, settle, toastLines } from "../support/commands";
import type { Handler } from "../support/commands";

const song = (id: number) => ({ id, title: `Song ${id}`, path: `/m/${id}.mp3` }) as Song;
const STATS: LibraryStats = { songs: 10, albums: 2, artists: 3, playlists: 1, missing: 2, duration: 600 };


let handlers: Record<string, Handler>;
const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockClear();
  handlers = {};
  answerCommands(handlers);
});
afterEach(cleanup);

describe("the Settings page's data", () => {
  it("library counts: undefined until the answer, asked again when the library changes", async () => {
    handlers.library_stats = () => STATS;
    const { result } = renderHook(() => useLibraryStats());
    expect(result.current).toBeUndefined();
    await settle();
    expect(result.current).toEqual(STATS);
    handlers.library_stats = () => ({ ...STATS, missing: 0 });
    act(() => useAppStore.getState().bumpLibrary());
    await settle();
    expect(result.current?.missing).toBe(0);
    expect(callsOf("library_stats")).toHaveLength(2);
  });

  it("tag undo: asked when shown, asked again after an undo and when the library changes; a failed ask means no undo", async () => {
    let undoable = true;
    handlers.tag_undo_available = () => undoable;
    handlers.undo_tag_edit = () => {
      undoable = false;
      return 3;
    };
    const { result } = renderHook(() => useTagUndo());
    expect(result.current.canUndo).toBe(false);
    await settle();
    expect(result.current.canUndo).toBe(true);

    await act(async () => result.current.undo());
    await settle();
    expect(toastLines()).toEqual(["info: Restored the original tags of 3 songs"]);
    expect(callsOf("tag_undo_available")).toHaveLength(2);
    expect(result.current.canUndo).toBe(false);

    undoable = true;
    act(() => useAppStore.getState().bumpLibrary());
    await settle();
    expect(result.current.canUndo).toBe(true);

    handlers.tag_undo_available = () => Promise.reject("database is locked");
    act(() => useAppStore.getState().bumpLibrary());
    await settle();
    expect(result.current.canUndo).toBe(false);
  });

  it("missing songs: the list is asked only when shown and dropped when hidden; a failed ask is a toast", async () => {
    handlers.missing = () => [song(1), song(2)];
    const { result } = renderHook(() => useMissingSongs());
    expect(result.current.list).toBeNull();
    expect(callsOf("missing")).toHaveLength(0);
    await act(async () => result.current.toggleList());
    expect(result.current.list?.map((s) => s.id)).toEqual([1, 2]);
    await act(async () => result.current.toggleList());
    expect(result.current.list).toBeNull();
    expect(callsOf("missing")).toHaveLength(1);

    handlers.missing = () => Promise.reject("no such table: songs");
    await act(async () => result.current.toggleList());
    expect(result.current.list).toBeNull();
    expect(toastLines()).toEqual(["error: no such table: songs"]);
  });

  it("missing songs: removing them says how many, drops the list and refreshes the views; a failure keeps the list", async () => {
    handlers.missing = () => [song(1), song(2)];
    handlers.purge_missing = () => 2;
    const { result } = renderHook(() => useMissingSongs());
    await act(async () => result.current.toggleList());
    const version = useAppStore.getState().libraryVersion;
    await act(async () => result.current.purge());
    expect(result.current.list).toBeNull();
    expect(toastLines()).toEqual(["info: Removed 2 songs from the library"]);
    expect(useAppStore.getState().libraryVersion).toBeGreaterThan(version);

    await act(async () => result.current.toggleList());
    handlers.purge_missing = () => Promise.reject("disk I/O error");
    const after = useAppStore.getState().libraryVersion;
    await act(async () => result.current.purge());
    expect(result.current.list).toHaveLength(2);
    expect(toastLines()).toContain("error: disk I/O error");
    expect(useAppStore.getState().libraryVersion).toBe(after);
  });

  it("duplicates: nothing until asked, then the groups; a failed ask is a toast and keeps what was found", async () => {
    handlers.find_duplicates = () => [[song(1), song(2)]];
    const { result } = renderHook(() => useDuplicates());
    expect(result.current.groups).toBeNull();
    expect(callsOf("find_duplicates")).toHaveLength(0);
    await act(async () => result.current.find());
    expect(result.current.groups?.map((g) => g.map((s) => s.id))).toEqual([[1, 2]]);

    handlers.find_duplicates = () => Promise.reject("interrupted");
    await act(async () => result.current.find());
    expect(result.current.groups).toHaveLength(1);
    expect(toastLines()).toEqual(["error: interrupted"]);
  });

  it.each([
    ["a version", async () => ({ name: "Orvanta", version: "1.4.0" }), "1.4.0"],
    ["an answer without one", async () => ({ name: "Orvanta" }), null],
    ["a failed ask", () => Promise.reject("no"), null],
  ])("the program's version: %s", async (_name, info, shown) => {
    handlers.app_info = info;
    const { result } = renderHook(() => useAppVersion());
    expect(result.current).toBeNull();
    await settle();
    expect(result.current).toBe(shown);
  });
});
