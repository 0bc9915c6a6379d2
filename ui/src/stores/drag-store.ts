// The song drag in progress: the ghost's text and position, and the target under the pointer.
import { create } from "zustand";

export type DragTarget = { kind: "playlist"; id: number } | { kind: "row"; list: string; index: number };

export interface DragState {
  active: { label: string; x: number; y: number } | null;
  target: DragTarget | null;
}

export const useDragStore = create<DragState>()(() => ({ active: null, target: null }));

/** Whether a song drag points at this playlist; re-renders only when that changes. */
export function useIsPlaylistTarget(id: number): boolean {
  return useDragStore((s) => s.target?.kind === "playlist" && s.target.id === id);
}

/** The row of this list a reordering drag points at, or -1. */
export function useRowTarget(list: string): number {
  return useDragStore((s) => (s.target?.kind === "row" && s.target.list === list ? s.target.index : -1));
}
