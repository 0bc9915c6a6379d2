// Choosing the music folder, adding library folders and dropping folders on the window.
import { api, countNoun, open } from "../shared";
import { toastError, useAppStore } from "../stores/app-store";
import type { AddFoldersResult, Song } from "../api";

const STARTING = { phase: "discovering", processed: 0, total: 0 } as const;

/** The native folder dialog, then the chosen folder becomes the music folder. */
export async function pickMusicFolder(): Promise<boolean> {
  const app = useAppStore.getState();
  try {
    const chosen = await open({
      directory: true,
      multiple: false,
      title: "Select your music folder",
      defaultPath: app.settings?.musicFolder ?? undefined,
    });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (!path) return false;
    app.setScan({ ...STARTING });
    app.setSettings(await api.setMusicFolder(path));
    void useAppStore.getState().refreshPlaylists();
    return true;
  } catch (e) {
    useAppStore.getState().setScan(null);
    toastError(e);
    return false;
  }
}

/** The toast after adding folders, and whether it is an error. */
export function addFoldersMessage(result: Pick<AddFoldersResult, "added" | "alreadyIncluded" | "ignored">): { text: string; kind: "info" | "error" } {
  const parts: string[] = [];
  if (result.added.length > 0) parts.push(`Added ${countNoun(result.added.length, "folder")} to your library`);
  if (result.alreadyIncluded.length > 0) parts.push(`${countNoun(result.alreadyIncluded.length, "folder")} already in your library`);
  if (result.ignored > 0) parts.push(`${countNoun(result.ignored, "item")} skipped. Only folders can be added`);
  const useful = result.added.length > 0 || result.alreadyIncluded.length > 0;
  return { text: parts.length > 0 ? parts.join(" · ") : "Nothing to add", kind: useful ? "info" : "error" };
}

export async function addFolders(paths: string[]): Promise<void> {
  try {
    const result: AddFoldersResult = await api.addLibraryFolders(paths);
    const app = useAppStore.getState();
    app.setSettings(result.settings);
    if (result.added.length > 0) app.setScan({ ...STARTING });
    const { text, kind } = addFoldersMessage(result);
    app.toast(text, kind);
    const open = result.added[0] ?? result.alreadyIncluded[0];
    if (open !== undefined) app.go({ name: "folder", path: open });
    app.bumpLibrary();
  } catch (e) {
    toastError(e);
  }
}

/** Every song under a folder, in the order the native side gives. */
export async function folderSongs(path: string): Promise<Song[]> {
  const ids = await api.folderSongIds(path);
  return api.getSongs(ids);
}

/** The first drop before any music folder exists: the first path becomes it. */
export async function startWithDroppedFolders(paths: string[]): Promise<void> {
  const app = useAppStore.getState();
  try {
    app.setScan({ ...STARTING });
    app.setSettings(await api.setMusicFolder(paths[0]));
    void useAppStore.getState().refreshPlaylists();
    if (paths.length > 1) await addFolders(paths.slice(1));
  } catch (e) {
    useAppStore.getState().setScan(null);
    toastError(e);
  }
}
