// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));

import { invoke } from "../../src/bridge/invoke";
import { DialogHost } from "../../src/dialogs/DialogHost";
import { buildPatch, changeCount, commonValues, emptyValues } from "../../src/dialogs/edit-info";
import { cleanupRows, pathTail } from "../../src/dialogs/cleanup-rows";
import { folderTail, summaryLine } from "../../src/dialogs/export-summary";
import { openCleanup, reportTagWrite, undoLastTagEdit } from "../../src/actions/tag-actions";
import { exportSongsToFolder } from "../../src/actions/song-actions";
import { songMenu } from "../../src/menus/song-menu";
import { useAppStore } from "../../src/stores/app-store";
import type { MenuItem } from "../../src/stores/app-store";
import { goldSong, tagFields } from "../support/tag-records";

const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockReset();
});
afterEach(cleanup);

type Handler = (args: unknown) => unknown;
function answer(handlers: Record<string, Handler>) {
  vi.mocked(invoke).mockImplementation(async (name: string, args?: unknown) => {
    const h = handlers[name];
    if (!h) return null;
    return h(args);
  });
}
const calls = (name: string) => vi.mocked(invoke).mock.calls.filter((c) => c[0] === name).map((c) => c[1] as Record<string, unknown>);
const toasts = () => useAppStore.getState().toasts.map((t) => `${t.kind}: ${t.text}`);


describe("edit info rules", () => {
  it.each([
    ["Gold and Gold show Gold", [tagFields(), tagFields()], 2, "Gold", false],
    ["Gold and null are mixed", [tagFields(), tagFields({ album: null })], 2, "", true],
    ["more songs than were read are mixed", [tagFields(), tagFields()], 60, "", true],
  ])("%s", (_n, read, count, album, mixed) => {
    const c = commonValues(read, count);
    expect(c.values.album).toBe(album);
    expect(c.mixed.has("album")).toBe(mixed);
  });

  it("numbers compare as text; a patch holds touched fields only, emptied ones as empty text", () => {
    const c = commonValues([tagFields({ year: 2001 }), tagFields({ year: 2001 })], 2);
    expect(c.values.year).toBe("2001");
    const state = { values: { ...emptyValues(), album: "" }, touched: new Set(["album" as const]), lyrics: "x", lyricsTouched: true, cover: { kind: "keep" as const }, oneSong: false };
    expect(buildPatch(state)).toEqual({ album: "" });
    expect(changeCount(state)).toBe(1);
    expect(buildPatch({ ...state, oneSong: true, cover: { kind: "removed" } })).toEqual({ album: "", lyrics: "x", clearArtwork: true });
    expect(changeCount({ ...state, oneSong: true, cover: { kind: "chosen", path: "/p.png" } })).toBe(3);
  });
});

describe("Edit Info dialog", () => {
  function openTags(ids: number[], title = "Gold") {
    useAppStore.getState().openDialog({ kind: "tags", songIds: ids, title });
    return render(<DialogHost />);
  }

  it("one song shows title, track and lyrics; saving sends the touched fields to every song", async () => {
    answer({ get_songs: () => [goldSong(1)], read_tags: () => tagFields({ lyrics: "la la" }), write_tags: () => ({ written: 1, failed: [] }) });
    openTags([1], "Song 1");
    await waitFor(() => expect((screen.getByLabelText("Album / Movie") as HTMLInputElement).value).toBe("Gold"));
    expect(screen.getByLabelText("Title")).toBeTruthy();
    expect(screen.getByLabelText("Track")).toBeTruthy();
    expect((screen.getByLabelText(/Lyrics/) as HTMLTextAreaElement).value).toBe("la la");
    expect(screen.getByRole("dialog").textContent).toContain("Changes are written into the music file.");
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Genre"), { target: { value: " Pop " } });
    fireEvent.click(screen.getByRole("button", { name: "Save 1 change" }));
    await waitFor(() => expect(useAppStore.getState().dialog).toBeNull());
    expect(calls("write_tags")).toEqual([{ songIds: [1], patch: { genre: " Pop " } }]);
    expect(toasts()).toEqual(["info: Saved: 1 song updated. You can undo this in Settings."]);
  });

  it("60 songs: only 50 are read, every field is mixed, Title and Track are hidden, the save writes all 60", async () => {
    answer({ get_songs: () => [goldSong(1)], read_tags: () => tagFields(), write_tags: () => ({ written: 60, failed: [] }), "plugin:dialog|open": () => "/pics/c.png" });
    const ids = Array.from({ length: 60 }, (_, i) => i + 1);
    openTags(ids);
    const album = (await screen.findByLabelText("Album / Movie")) as HTMLInputElement;
    await waitFor(() => expect(album.disabled).toBe(false));
    expect(calls("read_tags")).toHaveLength(50);
    expect(album.value).toBe("");
    // Each mixed field says "Mixed"; the instruction is its tooltip and a line under the fields.
    expect(album.placeholder).toBe("Mixed");
    expect(album.title).toBe("Mixed: leave empty to keep each song's value");
    expect(screen.getByText("Mixed: leave empty to keep each song's value")).toBeTruthy();
    expect(screen.queryByLabelText("Title")).toBeNull();
    expect(screen.queryByLabelText("Track")).toBeNull();
    expect(screen.queryByLabelText(/Lyrics/)).toBeNull();
    // Typed and erased again: sent as empty text, which removes the tag.
    fireEvent.change(album, { target: { value: "x" } });
    fireEvent.change(album, { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Choose image…" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Save 2 changes" })).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "Remove cover" }));
    fireEvent.click(screen.getByRole("button", { name: "Save 2 changes" }));
    await waitFor(() => expect(calls("write_tags")).toHaveLength(1));
    expect(calls("write_tags")[0].songIds).toHaveLength(60);
    expect(calls("write_tags")[0].patch).toEqual({ album: "", clearArtwork: true });
  });

  it("a failed save keeps the dialog open and shows the error; a failed read leaves the fields usable", async () => {
    answer({
      get_songs: () => [goldSong(1)],
      read_tags: () => Promise.reject("Can't read tags: broken"),
      write_tags: () => Promise.reject("Song not found"),
    });
    openTags([1, 2]);
    const artist = (await screen.findByLabelText("Artist (singers)")) as HTMLInputElement;
    await waitFor(() => expect(artist.disabled).toBe(false));
    fireEvent.change(artist, { target: { value: "B" } });
    fireEvent.click(screen.getByRole("button", { name: "Save 1 change" }));
    await waitFor(() => expect(toasts()).toEqual(["error: Can't read tags: broken", "error: Song not found"]));
    expect(useAppStore.getState().dialog).not.toBeNull();
  });

  it("a report with written and failed files shows both toasts", () => {
    reportTagWrite({ written: 2, failed: [{ path: "/m/x/a.mp3", error: "Can't write tags: disk full" }] }, "Saved");
    expect(toasts()).toEqual([
      "info: Saved: 2 songs updated. You can undo this in Settings.",
      "error: 1 file couldn't be changed: a.mp3: Can't write tags: disk full",
    ]);
  });
});

describe("Clean Up Tags dialog", () => {
  const change = (songId: number, field: string, old: string, next: string) => ({ songId, path: `/m/Album ${songId}/s${songId}.mp3`, field, old, new: next });

  it("groups runs of one song and tells the path's last two parts", () => {
    const { rows, songs } = cleanupRows([change(1, "title", "a", "b"), change(1, "album", "c", "d"), change(2, "title", "e", "f")] as never);
    expect(songs).toBe(2);
    expect([...rows]).toEqual([-1, 0, 1, -3, 2]);
    expect(pathTail("/m/Album 1/s1.mp3")).toBe("Album 1/s1.mp3");
  });

  it("3 changes in 2 songs; unticking all disables Apply; applying sends the ticked changes unchanged", async () => {
    const changes = [change(1, "title", "Song [www.x.com]", "Song"), change(1, "album", "A 320kbps", "A"), change(2, "albumArtist", "B - site.com", "B")];
    answer({ cleanup_preview: () => changes, cleanup_apply: () => ({ written: 1, failed: [] }) });
    openCleanup([goldSong(1), goldSong(2)]);
    render(<DialogHost />);
    expect(screen.getByText("Looking for site names, web addresses and bitrate labels…")).toBeTruthy();
    await screen.findByText("3 changes in 2 songs. Untick anything you want to keep as it is.");
    expect(calls("cleanup_preview")).toEqual([{ songIds: [1, 2] }]);
    expect(screen.getByText("Album artist")).toBeTruthy();
    const boxes = screen.getAllByRole("checkbox");
    expect(boxes).toHaveLength(3);
    boxes.forEach((b) => fireEvent.click(b));
    expect((screen.getByRole("button", { name: "Apply 0 changes" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(boxes[2]);
    fireEvent.click(screen.getByRole("button", { name: "Apply 1 change" }));
    await waitFor(() => expect(useAppStore.getState().dialog).toBeNull());
    expect(calls("cleanup_apply")).toEqual([{ changes: [changes[2]] }]);
    expect(toasts()).toEqual(["info: Cleaned up: 1 song updated. You can undo this in Settings."]);
  });

  it("the whole library asks with no ids; nothing found says the tags look tidy", async () => {
    answer({ cleanup_preview: () => [] });
    openCleanup();
    render(<DialogHost />);
    await screen.findByText(/Nothing to clean up\. The tags look tidy\./);
    expect(calls("cleanup_preview")).toEqual([{ songIds: null }]);
    expect(screen.getByRole("dialog").textContent).toContain("Clean Up Tags: Whole library");
  });

  it("draws only the rows in view of a long preview", async () => {
    const many = Array.from({ length: 5000 }, (_, i) => change(i, "title", `t${i} [x.com]`, `t${i}`));
    answer({ cleanup_preview: () => many });
    openCleanup();
    render(<DialogHost />);
    await screen.findByText(/5,000 changes in 5,000 songs/);
    expect(screen.getAllByRole("checkbox").length).toBeLessThan(100);
  });

  it("the song menu opens it for its songs", () => {
    const items = songMenu(goldSong(4));
    const item = items.find((i: MenuItem) => !i.separator && i.label === "Clean Up Tags…") as { onSelect: () => void };
    item.onSelect();
    expect(useAppStore.getState().dialog).toEqual({ kind: "cleanup", songIds: [4], title: "Song 4" });
  });
});

describe("undo", () => {
  it.each([
    [3, "info: Restored the original tags of 3 songs"],
    [0, "info: Nothing to undo"],
  ])("an answer of %s", async (n, text) => {
    answer({ undo_tag_edit: () => n });
    expect(await undoLastTagEdit()).toBe(n);
    expect(toasts()).toEqual([text]);
  });
});

describe("export", () => {
  const summary = { copied: 10, skipped: 2, failed: [], cancelled: false, folder: "/media/me/USB/Road Trip", volume: "USB" };

  it.each([
    [summary, "10 songs copied · 2 already there"],
    [{ ...summary, copied: 1, skipped: 0, failed: [{ file: "a", error: "e" }] }, "1 song copied · 1 failed"],
  ])("summary line %#", (s, text) => {
    expect(summaryLine(s)).toBe(text);
  });

  it("the summary dialog shows the folder, the failures, and ejects the drive", async () => {
    answer({ eject_export_drive: () => "USB" });
    useAppStore.getState().openDialog({ kind: "exportDone", summary: { ...summary, failed: [{ file: "03 - x.mp3", error: "Disk full" }] } });
    render(<DialogHost />);
    expect(screen.getByRole("dialog").textContent).toContain("Export Finished");
    expect(screen.getByText("USB › Road Trip")).toBeTruthy();
    expect(screen.getByText("03 - x.mp3 — Disk full")).toBeTruthy();
    expect(folderTail("/home/me/Road Trip")).toBe("me › Road Trip");
    fireEvent.click(screen.getByRole("button", { name: "Show in File Manager" }));
    fireEvent.click(screen.getByRole("button", { name: /Eject USB/ }));
    await waitFor(() => expect(useAppStore.getState().dialog).toBeNull());
    expect(calls("reveal_export")).toHaveLength(1);
    expect(toasts()).toEqual(["info: USB ejected. You can unplug it now."]);
  });

  it("a cancelled export without a volume has no eject button; a failed eject keeps the dialog", async () => {
    useAppStore.getState().openDialog({ kind: "exportDone", summary: { ...summary, cancelled: true, volume: null } });
    render(<DialogHost />);
    expect(screen.getByRole("dialog").textContent).toContain("Export Stopped");
    expect(screen.queryByRole("button", { name: /Eject/ })).toBeNull();
    cleanup();
    answer({ eject_export_drive: () => Promise.reject("Couldn't eject USB: target is busy") });
    useAppStore.getState().openDialog({ kind: "exportDone", summary });
    render(<DialogHost />);
    fireEvent.click(screen.getByRole("button", { name: /Eject USB/ }));
    await waitFor(() => expect(toasts()).toEqual(["error: Couldn't eject USB: target is busy"]));
    expect(useAppStore.getState().dialog).not.toBeNull();
    expect((screen.getByRole("button", { name: /Eject USB/ }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("an export while one runs says so without asking for a folder", async () => {
    useAppStore.getState().setExportJob({ done: 0, total: 3, current: "", name: "x" });
    await act(() => exportSongsToFolder([goldSong(1)], "x"));
    expect(toasts()).toEqual(["error: An export is already running"]);
    expect(calls("plugin:dialog|open")).toHaveLength(0);
  });
});
