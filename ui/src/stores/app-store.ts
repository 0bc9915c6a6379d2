// The main window's interface state: route and history, search text, the
// library-change counter, settings, scan and export status, playlists, the
// favourite and rating overrides, the open menu and dialog, and the toasts.
import { create } from "zustand";
import { api } from "../api";
import type { Settings } from "../api";
import type { ReactNode } from "react";
import { popRoute, pushRoute } from "./route";
import type { Route } from "./route";
import type { Playlist } from "../api/records";
import { dropToast, errorText, pushToast, TOAST_MS } from "./toasts";
import type { Toast, ToastKind } from "./toasts";
import { readStored, writeStored } from "./stored";
import { forgetFailedArtwork } from "../kit/components/Artwork";

export interface ScanState {
  phase: "discovering" | "reading" | "finishing";
  processed: number;
  total: number;
}

export interface ExportJob {
  done: number;
  total: number;
  current: string;
  name: string;
}

export type MenuItem =
  | { separator: true }
  | {
      separator?: false;
      label: string;
      icon?: ReactNode;
      onSelect?: () => void;
      disabled?: boolean;
      danger?: boolean;
      submenu?: MenuItem[];
    };

export interface OpenMenu {
  x: number;
  y: number;
  items: MenuItem[];
}

export type DialogRecord =
  | { kind: "prompt"; title: string; initial: string; confirm: string; onSubmit: (text: string) => void }
  | { kind: "confirm"; title: string; message: string; confirm: string; onConfirm: () => void }
  | { kind: "smart"; playlist?: Playlist }
  | { kind: "tags"; songIds: number[]; title: string }
  | { kind: "cleanup"; songIds: number[] | null; title: string }
  | { kind: "exportDone"; summary: unknown };

export const WELCOME_KEY = "orvan.welcomeSkipped";

export interface AppState {
  route: Route;
  history: Route[];
  query: string;
  libraryVersion: number;
  settings: Settings | null;
  welcomeSkipped: boolean;
  scan: ScanState | null;
  exportJob: ExportJob | null;
  playlists: Playlist[];
  favs: ReadonlyMap<number, boolean>;
  ratings: ReadonlyMap<number, number>;
  menu: OpenMenu | null;
  dialog: DialogRecord | null;
  toasts: Toast[];

  go: (route: Route) => void;
  back: () => void;
  setQuery: (query: string) => void;
  bumpLibrary: () => void;
  refreshPlaylists: () => Promise<void>;
  setSettings: (settings: Settings | null) => void;
  setScan: (scan: ScanState | null) => void;
  setExportJob: (job: ExportJob | null) => void;
  skipWelcome: () => void;
  setFav: (songId: number, fav: boolean) => void;
  setRating: (songId: number, stars: number) => void;
  openMenu: (x: number, y: number, items: MenuItem[]) => void;
  closeMenu: () => void;
  openDialog: (dialog: DialogRecord) => void;
  closeDialog: () => void;
  toast: (text: string, kind?: ToastKind) => void;
}

let toastCounter = 0;

export const useAppStore = create<AppState>()((set, get) => ({
  route: { name: "albums" },
  history: [],
  query: "",
  libraryVersion: 0,
  settings: null,
  welcomeSkipped: readStored(WELCOME_KEY, "") === "1",
  scan: null,
  exportJob: null,
  playlists: [],
  favs: new Map(),
  ratings: new Map(),
  menu: null,
  dialog: null,
  toasts: [],

  go: (route) => {
    const { route: current, history } = get();
    const next = pushRoute({ route: current, history }, route);
    if (next.route !== current) set(next);
  },
  back: () => {
    const { route, history } = get();
    if (history.length > 0) set(popRoute({ route, history }));
  },
  setQuery: (query) => {
    set({ query });
    const onSearch = get().route.name === "search";
    if (query.trim() !== "" && !onSearch) get().go({ name: "search" });
    else if (query.trim() === "" && onSearch) get().back();
  },
  bumpLibrary: () => {
    // Pictures that were missing may exist now.
    forgetFailedArtwork();
    set((s) => ({ libraryVersion: s.libraryVersion + 1 }));
    void get().refreshPlaylists();
  },
  refreshPlaylists: async () => {
    try {
      const playlists = await api.playlists();
      set({ playlists });
    } catch (e) {
      get().toast(errorText(e), "error");
    }
  },
  setSettings: (settings) => set({ settings }),
  setScan: (scan) => set({ scan }),
  setExportJob: (exportJob) => set({ exportJob }),
  skipWelcome: () => {
    writeStored(WELCOME_KEY, "1");
    set({ welcomeSkipped: true });
  },
  setFav: (songId, fav) => set((s) => ({ favs: new Map(s.favs).set(songId, fav) })),
  setRating: (songId, stars) => set((s) => ({ ratings: new Map(s.ratings).set(songId, stars) })),
  openMenu: (x, y, items) => set({ menu: { x, y, items } }),
  closeMenu: () => set({ menu: null }),
  openDialog: (dialog) => set({ dialog, menu: null }),
  closeDialog: () => set({ dialog: null }),
  toast: (text, kind = "info") => {
    const id = ++toastCounter;
    set((s) => ({ toasts: pushToast(s.toasts, { id, text, kind }) }));
    setTimeout(() => set((s) => ({ toasts: dropToast(s.toasts, id) })), TOAST_MS[kind]);
  },
}));

/** Shows a caught failure as an error toast with its text. */
export function toastError(error: unknown): void {
  useAppStore.getState().toast(errorText(error), "error");
}
