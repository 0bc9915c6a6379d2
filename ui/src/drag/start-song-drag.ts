// Dragging songs onto sidebar playlists, or onto rows of a reorderable list.
import { addSongsToPlaylist } from "../actions/playlist-actions";
import { useAppStore } from "../stores/app-store";
import { useDragStore } from "../stores/drag-store";
import type { DragTarget } from "../stores/drag-store";
import type { Song } from "../api/records";

/** The pointer must travel this far (straight line) before a press becomes a drag. */
export const DRAG_THRESHOLD = 5;

export interface SongDragOptions {
  list?: string;
  from?: number;
  onReorder?: (from: number, to: number) => void;
}

export function dragLabel(songs: Song[]): string {
  return songs.length === 1 ? songs[0].title : `${songs.length} songs`;
}

/** What lies under a point: a playlist that takes songs, or a row of the drag's own list. */
export function dropTargetAt(x: number, y: number, options: SongDragOptions): DragTarget | null {
  const el = document.elementFromPoint(x, y);
  if (!el) return null;
  const playlist = el.closest("[data-drop-playlist]");
  if (playlist) return { kind: "playlist", id: Number(playlist.getAttribute("data-drop-playlist")) };
  if (options.onReorder && options.list !== undefined) {
    const row = el.closest("[data-row-index]");
    if (row && row.getAttribute("data-list") === options.list) {
      return { kind: "row", list: options.list, index: Number(row.getAttribute("data-row-index")) };
    }
  }
  return null;
}

export interface PointerStart {
  button: number;
  clientX: number;
  clientY: number;
}

export function startSongDrag(down: PointerStart, songs: Song[], options: SongDragOptions = {}): void {
  if (down.button !== 0 || songs.length === 0) return;
  const label = dragLabel(songs);
  const x0 = down.clientX;
  const y0 = down.clientY;
  let started = false;

  const move = (e: PointerEvent) => {
    if (!started) {
      if (Math.hypot(e.clientX - x0, e.clientY - y0) < DRAG_THRESHOLD) return;
      started = true;
      document.body.classList.add("dragging");
    }
    useDragStore.setState({
      active: { label, x: e.clientX, y: e.clientY },
      target: dropTargetAt(e.clientX, e.clientY, options),
    });
  };

  const end = (e: PointerEvent, cancelled: boolean) => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
    window.removeEventListener("pointercancel", cancel);
    if (!started) return;
    document.body.classList.remove("dragging");
    const target = cancelled ? null : dropTargetAt(e.clientX, e.clientY, options);
    useDragStore.setState({ active: null, target: null });
    // The click that follows the release belongs to the drag.
    const swallow = (c: MouseEvent) => {
      c.stopPropagation();
      c.preventDefault();
    };
    window.addEventListener("click", swallow, true);
    setTimeout(() => window.removeEventListener("click", swallow, true), 0);

    if (target?.kind === "playlist") {
      const playlist = useAppStore.getState().playlists.find((p) => p.id === target.id);
      if (playlist && playlist.kind !== "smart") void addSongsToPlaylist(playlist, songs);
    } else if (target?.kind === "row" && options.from !== undefined && target.index !== options.from) {
      options.onReorder?.(options.from, target.index);
    }
  };
  const up = (e: PointerEvent) => end(e, false);
  const cancel = (e: PointerEvent) => end(e, true);

  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
  window.addEventListener("pointercancel", cancel);
}
