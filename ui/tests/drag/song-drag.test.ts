// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));

import { invoke } from "../../src/bridge/invoke";
import { startSongDrag } from "../../src/drag/start-song-drag";
import { useAppStore } from "../../src/stores/app-store";
import { useDragStore } from "../../src/stores/drag-store";
import type { Playlist, Song } from "../../src/api/records";

const songs = [{ id: 1, title: "One" }, { id: 2, title: "Two" }] as Song[];
const pointer = (type: string, x: number, y: number) => window.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y }));
let under: Element | null = null;

beforeEach(() => {
  document.body.innerHTML = `
    <div data-drop-playlist="5" id="normal"><span id="inside">Road</span></div>
    <div data-drop-playlist="6" id="smart"></div>
    <div data-row-index="3" data-list="L" id="row3"><b id="cell"></b></div>
    <div data-row-index="4" data-list="other" id="foreign"></div>`;
  document.elementFromPoint = () => under;
  useAppStore.setState({
    playlists: [
      { id: 5, name: "Road", kind: "normal" },
      { id: 6, name: "Rules", kind: "smart" },
    ] as Playlist[],
  });
  vi.mocked(invoke).mockClear();
});
afterEach(() => {
  under = null;
  document.body.className = "";
});

describe("song drag", () => {
  it("a move of 4 px is a click; the press does nothing", () => {
    startSongDrag({ button: 0, clientX: 10, clientY: 10 }, songs);
    pointer("pointermove", 14, 10);
    expect(document.body.classList.contains("dragging")).toBe(false);
    expect(useDragStore.getState().active).toBeNull();
    under = document.getElementById("inside");
    pointer("pointerup", 14, 10);
    const click = vi.fn();
    window.addEventListener("click", click);
    window.dispatchEvent(new MouseEvent("click"));
    window.removeEventListener("click", click);
    expect(click).toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
  });

  it("from 5 px it drags: ghost and target follow, the drop adds to the playlist and the next click is swallowed", async () => {
    startSongDrag({ button: 0, clientX: 10, clientY: 10 }, songs);
    under = document.getElementById("inside");
    pointer("pointermove", 13, 14);
    expect(document.body.classList.contains("dragging")).toBe(true);
    expect(useDragStore.getState()).toMatchObject({ active: { label: "2 songs", x: 13, y: 14 }, target: { kind: "playlist", id: 5 } });
    pointer("pointerup", 13, 14);
    expect(document.body.classList.contains("dragging")).toBe(false);
    expect(useDragStore.getState()).toMatchObject({ active: null, target: null });
    const click = vi.fn();
    document.body.addEventListener("click", click);
    document.body.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(click).not.toHaveBeenCalled();
    await new Promise((r) => setTimeout(r, 0));
    document.body.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(click).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith("playlist_add", { playlistId: 5, songIds: [1, 2], side: null });
  });

  it.each([
    ["a smart playlist ignores the drop", "smart"],
    ["a row of another list is no target", "foreign"],
  ])("%s", (_name, id) => {
    const onReorder = vi.fn();
    startSongDrag({ button: 0, clientX: 0, clientY: 0 }, songs.slice(0, 1), { list: "L", from: 1, onReorder });
    under = document.getElementById(id);
    pointer("pointermove", 20, 0);
    pointer("pointerup", 20, 0);
    expect(invoke).not.toHaveBeenCalled();
    expect(onReorder).not.toHaveBeenCalled();
  });

  it("a row of the same list reorders; releasing over the starting row does nothing", () => {
    const onReorder = vi.fn();
    startSongDrag({ button: 0, clientX: 0, clientY: 0 }, songs.slice(0, 1), { list: "L", from: 1, onReorder });
    under = document.getElementById("cell");
    pointer("pointermove", 0, 30);
    expect(useDragStore.getState().target).toEqual({ kind: "row", list: "L", index: 3 });
    pointer("pointerup", 0, 30);
    expect(onReorder).toHaveBeenCalledWith(1, 3);

    const again = vi.fn();
    startSongDrag({ button: 0, clientX: 0, clientY: 0 }, songs.slice(0, 1), { list: "L", from: 3, onReorder: again });
    pointer("pointermove", 0, 30);
    pointer("pointerup", 0, 30);
    expect(again).not.toHaveBeenCalled();
  });

  it("only the primary button with songs starts a drag", () => {
    startSongDrag({ button: 2, clientX: 0, clientY: 0 }, songs);
    startSongDrag({ button: 0, clientX: 0, clientY: 0 }, []);
    pointer("pointermove", 50, 50);
    expect(useDragStore.getState().active).toBeNull();
  });
});
