import { FolderOpen, Shuffle, Trash2 } from "lucide-react";
import { api, Play } from "../shared";
import { folderSongs } from "../actions/folder-actions";
import { confirmRemoveLibraryFolder, playFolder } from "../actions/folder-browser-actions";
import { toastError, useAppStore } from "../stores/app-store";
import type { MenuItem } from "../stores/app-store";
import { songMenu } from "./song-menu";

/** A path's last component. */
export function folderName(path: string): string {
  const parts = path.split("/").filter(Boolean);
  return parts[parts.length - 1] ?? path;
}

/** The folder's menu: play, the song menu for all its songs, reveal, and removal when allowed. */
export async function folderMenu(path: string, removable: boolean): Promise<MenuItem[]> {
  const songs = await folderSongs(path);
  const items: MenuItem[] = [];
  if (songs.length > 0) {
    items.push(
      { label: "Play", icon: <Play size={15} />, onSelect: () => void playFolder(path) },
      { label: "Shuffle", icon: <Shuffle size={15} />, onSelect: () => void playFolder(path, true) },
      { separator: true },
      ...songMenu(songs[0], { songs, name: folderName(path) }).filter((item) => !item.separator),
      { separator: true },
    );
  }
  items.push({
    label: "Show in File Manager",
    icon: <FolderOpen size={15} />,
    onSelect: () => void api.revealFolder(path).catch(toastError),
  });
  if (removable) {
    items.push({
      label: "Remove from Library",
      icon: <Trash2 size={15} />,
      danger: true,
      onSelect: () => confirmRemoveLibraryFolder(path, () => useAppStore.getState().go({ name: "folder", path: null })),
    });
  }
  return items;
}

/** Builds the folder menu and opens it at a point; a failing fetch is an error toast. */
export async function openFolderMenu(x: number, y: number, path: string, removable: boolean): Promise<void> {
  try {
    const items = await folderMenu(path, removable);
    useAppStore.getState().openMenu(x, y, items);
  } catch (e) {
    toastError(e);
  }
}
