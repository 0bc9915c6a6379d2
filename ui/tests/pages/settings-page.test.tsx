// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import { DialogHost } from "../../src/dialogs/DialogHost";
import { SettingsPage } from "../../src/pages/settings/SettingsPage";
import { useAppStore } from "../../src/stores/app-store";

const initial = useAppStore.getState();
const settings = { musicFolder: "/m", folders: ["/m", "/x"], watchEnabled: true, scanning: false, composerFallback: true, cleanupPatterns: ["Rip"] };
let missing = 2;
let undoable = false;
beforeEach(() => {
  missing = 2;
  undoable = false;
  useAppStore.setState({ ...initial, settings }, true);
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockImplementation(async (name) => {
    switch (name) {
      case "library_stats":
        return { songs: 10, albums: 2, artists: 3, playlists: 1, missing, duration: 600 };
      case "purge_missing":
        missing = 0;
        return 2;
      case "tag_undo_available":
        return undoable;
      case "undo_tag_edit":
        undoable = false;
        return 3;
      case "set_cleanup_patterns":
        return { ...settings, cleanupPatterns: ["Hits", "Rip"] };
      default:
        return [];
    }
  });
});
afterEach(cleanup);

const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));
const calls = (name: string) => vi.mocked(invoke).mock.calls.filter(([n]) => n === name);

describe("the Settings page", () => {
  it("purges missing songs after asking, says how many and refreshes the views", async () => {
    render(
      <>
        <SettingsPage />
        <DialogHost />
      </>,
    );
    await flush();
    screen.getByText("2 songs can't be found on disk. Moved files are re-linked automatically when found.");
    fireEvent.click(screen.getByRole("button", { name: "Remove from Library" }));
    expect(calls("purge_missing")).toHaveLength(0);
    screen.getByText("Remove 2 missing songs from the library? They'll also leave any playlists. Files on disk aren't touched.");
    const version = useAppStore.getState().libraryVersion;
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    await flush();
    expect(calls("purge_missing")).toHaveLength(1);
    expect(useAppStore.getState().toasts.map((t) => t.text)).toContain("Removed 2 songs from the library");
    expect(useAppStore.getState().libraryVersion).toBeGreaterThan(version);
    await flush();
    screen.getByText("Every song in the library is where it should be.");
  });

  it("the main folder has no remove button; saving words sends them trimmed", async () => {
    render(<SettingsPage />);
    await flush();
    expect(screen.getAllByRole("button", { name: "Remove from library" })).toHaveLength(1);
    const field = screen.getByPlaceholderText(/Tamil Hits Collection/) as HTMLTextAreaElement;
    expect(field.value).toBe("Rip");
    fireEvent.change(field, { target: { value: "  Hits  \n\nRip" } });
    fireEvent.click(screen.getByRole("button", { name: "Save words" }));
    await flush();
    expect(calls("set_cleanup_patterns")[0][1]).toEqual({ patterns: ["Hits", "Rip"] });
    expect(useAppStore.getState().toasts.map((t) => t.text)).toContain("Saved your cleanup words");
  });

  it("undoes the last tag edit when there is one, then asks again; clean-up opens for the whole library", async () => {
    undoable = true;
    render(<SettingsPage />);
    await flush();
    const undo = screen.getByRole("button", { name: "Undo Last Tag Edit" }) as HTMLButtonElement;
    expect(undo.disabled).toBe(false);
    fireEvent.click(undo);
    await flush();
    await flush();
    expect(calls("undo_tag_edit")).toHaveLength(1);
    expect(useAppStore.getState().toasts.map((t) => t.text)).toContain("Restored the original tags of 3 songs");
    expect(calls("tag_undo_available")).toHaveLength(2);
    expect(undo.disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Clean Up Tags…" }));
    expect(useAppStore.getState().dialog).toEqual({ kind: "cleanup", songIds: null, title: "Whole library" });
  });
});
