// Playing a folder, adding library folders from the folder browser and
// removing a library folder (folder browser and Settings).
import { api, countNoun, open } from "../shared";
import { player } from "../player/player";
import { addFolders } from "./folder-actions";
import { toastError, useAppStore } from "../stores/app-store";

/**
 * Plays every song under a folder, from the first or shuffled. Only the ids go
 * to the player, which fetches the records it needs as it plays: a folder of
 * 100,000 songs never has its records read at once.
 */
export async function playFolder(path: string, shuffle = false): Promise<void> {
  try {
    const ids = await api.folderSongIds(path);
    if (ids.length === 0) return;
    if (shuffle) player.playIds(ids, null, { shuffle: true });
    else player.playIds(ids, 0);
  } catch (e) {
    toastError(e);
  }
}

/** The folder dialog (several folders allowed); the chosen ones join the library. */
export async function addFoldersPrompt(): Promise<void> {
  let chosen: string | string[] | null;
  try {
    chosen = await open({ directory: true, multiple: true, title: "Add folders to your library" });
  } catch (e) {
    toastError(e);
    return;
  }
  const paths = chosen === null ? [] : Array.isArray(chosen) ? chosen : [chosen];
  if (paths.length > 0) await addFolders(paths);
}

/** The confirmation text for removing a library folder. */
export function removeFolderMessage(path: string): string {
  return `Stop including "${path}" in your library? Its songs leave the library and any playlists. Files on disk aren't touched.`;
}

/**
 * Asks, then stops including a library folder. The native side drops its songs
 * and rescans; the views refetch, and the toast says what left the library.
 */
export function confirmRemoveLibraryFolder(path: string, after?: () => void): void {
  useAppStore.getState().openDialog({
    kind: "confirm",
    title: "Remove Folder from Library",
    message: removeFolderMessage(path),
    confirm: "Remove",
    onConfirm: async () => {
      try {
        // What leaves: counted before, as the folder's songs are gone after.
        const songs = await api.folderSongIds(path).then(
          (ids) => ids.length,
          () => null,
        );
        const settings = await api.removeLibraryFolder(path);
        const app = useAppStore.getState();
        app.setSettings(settings);
        app.setScan({ phase: "discovering", processed: 0, total: 0 });
        app.toast(songs === null ? `Removed ${path} from the library` : `Removed ${path} and its ${countNoun(songs, "song")} from the library`);
        app.bumpLibrary();
        after?.();
      } catch (e) {
        toastError(e);
      }
    },
  });
}
