// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));

import { invoke } from "../../src/bridge/invoke";
import { DialogHost } from "../../src/dialogs/DialogHost";
import { placeMenu } from "../../src/menus/placement";
import { songMenu, songsName, starLabel } from "../../src/menus/song-menu";
import { useAppStore } from "../../src/stores/app-store";
import type { MenuItem } from "../../src/stores/app-store";
import type { Playlist, Song } from "../../src/api/records";

const initial = useAppStore.getState();
beforeEach(() => {
  useAppStore.setState(initial, true);
  vi.mocked(invoke).mockClear();
});
afterEach(cleanup);

const W = { width: 200, height: 300, windowWidth: 1280, windowHeight: 820 };

describe("menu placement", () => {
  it.each([
    ["at its point", { x: 100, y: 100 }, { left: 100, top: 100 }],
    ["5 px from the right edge stays 8 px inside", { x: 1275, y: 100 }, { left: 1072, top: 100 }],
    ["near the bottom moves up", { x: 100, y: 700 }, { left: 100, top: 512 }],
    ["above and left of the window comes inside", { x: -50, y: -20 }, { left: 8, top: 8 }],
    ["a submenu without room on the right opens to the left", { x: 1200, y: 100, flipX: 1000 }, { left: 796, top: 100 }],
    ["a submenu with room stays right", { x: 600, y: 100, flipX: 400 }, { left: 600, top: 100 }],
  ])("%s", (_name, at, pos) => {
    expect(placeMenu({ ...W, ...at })).toEqual(pos);
  });
});

const song = (over: Partial<Song> = {}) =>
  ({ id: 7, title: "Tune", album: "Record", albumId: 3, favorite: false, rating: 0, ...over }) as Song;
const labels = (items: MenuItem[]) => items.map((i) => (i.separator ? "—" : i.label));
const find = (items: MenuItem[], label: string) => items.find((i) => !i.separator && i.label === label) as Exclude<MenuItem, { separator: true }>;

describe("song menu", () => {
  it("one song: every item in order, Linux wording", () => {
    expect(labels(songMenu(song()))).toEqual([
      "Play Next",
      "Add to Queue",
      "Add to Playlist",
      "—",
      "Add to Favourites",
      "Rate",
      "Go to Album",
      "Edit Info…",
      "Copy File",
      "Export to Folder…",
      "Clean Up Tags…",
      "Show in File Manager",
    ]);
  });

  it("several songs leave out the one-song items and count the songs", () => {
    const songs = [song(), song({ id: 8 })];
    const items = songMenu(songs[0], { songs, extra: [{ label: "Remove from Playlist" }] });
    expect(labels(items)).toEqual([
      "Play Next",
      "Add to Queue",
      "Add to Playlist",
      "—",
      "Edit Info for 2 Songs…",
      "Copy 2 Files",
      "Export to Folder…",
      "Clean Up Tags…",
      "—",
      "Remove from Playlist",
    ]);
  });

  it("uses the page's favourite and rating overrides and offers playlists that are not smart", () => {
    const playlists = [
      { id: 1, name: "Mix", kind: "mixtape" },
      { id: 2, name: "Rules", kind: "smart" },
      { id: 3, name: "Road", kind: "normal" },
    ] as Playlist[];
    useAppStore.setState({ playlists, favs: new Map([[7, true]]), ratings: new Map([[7, 3]]) });
    const items = songMenu(song({ albumId: null }));
    expect(labels(items)).toContain("Remove from Favourites");
    expect(labels(items)).toContain("Rating: ★★★");
    expect(labels(items)).not.toContain("Go to Album");
    expect(labels(find(items, "Add to Playlist").submenu!)).toEqual(["New Playlist…", "New Mixtape…", "—", "Mix", "Road"]);
    const rate = find(items, "Rating: ★★★").submenu!;
    expect(labels(rate)).toEqual(["★★★★★", "★★★★☆", "★★★☆☆", "★★☆☆☆", "★☆☆☆☆", "—", "Clear rating"]);
    expect(find(songMenu(song({ id: 9 })), "Rate").submenu!.at(-1)).toMatchObject({
      label: "Clear rating",
      disabled: true,
    });
  });

  it("rating from the menu calls rate_song and updates the page's map", async () => {
    const rate = find(songMenu(song()), "Rate").submenu!;
    find(rate, starLabel(4)).onSelect!();
    await vi.waitFor(() => expect(useAppStore.getState().ratings.get(7)).toBe(4));
    expect(invoke).toHaveBeenCalledWith("rate_song", { songId: 7, stars: 4 });
  });

  it.each([
    [[song()], undefined, "Tune"],
    [[song(), song({ id: 8 })], undefined, "Record"],
    [[song({ album: null }), song({ id: 8 })], undefined, "Orvanta songs"],
    [[song()], "Favourites", "Favourites"],
  ])("copy and export name %#", (songs, name, text) => {
    expect(songsName(songs, name)).toBe(text);
  });
});

describe("dialogs", () => {
  it("a prompt submits the trimmed text and closes; blank text submits nothing", () => {
    const onSubmit = vi.fn();
    useAppStore.getState().openDialog({ kind: "prompt", title: "New Playlist", initial: "", confirm: "Create", onSubmit });
    render(<DialogHost />);
    expect(screen.getByRole("dialog", { name: "New Playlist" })).toBeTruthy();
    const input = screen.getByPlaceholderText("Name");
    fireEvent.change(input, { target: { value: "   " } });
    fireEvent.submit(input);
    expect(onSubmit).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: "Create" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(input, { target: { value: "  Road trip " } });
    fireEvent.submit(input);
    expect(onSubmit).toHaveBeenCalledWith("Road trip");
    expect(useAppStore.getState().dialog).toBeNull();
  });

  it("Escape and a press outside the panel close; the confirm button confirms", () => {
    const onConfirm = vi.fn();
    const open = () => useAppStore.getState().openDialog({ kind: "confirm", title: "Delete?", message: "Gone for good", confirm: "Delete", onConfirm });
    open();
    const { rerender } = render(<DialogHost />);
    expect(document.activeElement?.textContent).toBe("Delete");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(useAppStore.getState().dialog).toBeNull();
    open();
    rerender(<DialogHost />);
    fireEvent.mouseDown(screen.getByRole("dialog").parentElement!);
    expect(useAppStore.getState().dialog).toBeNull();
    open();
    rerender(<DialogHost />);
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(useAppStore.getState().dialog).toBeNull();
  });
});
