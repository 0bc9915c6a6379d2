// Renaming and deleting a playlist or mixtape.
import { api } from "../../shared";
import { toastError, useAppStore } from "../../stores/app-store";
import type { Playlist } from "../../api/records";
import type { PlaylistContents } from "../../shared";
export type { PlaylistContents };

/** Asks for a new name; `then` runs after the rename (a mixtape's label follows it). */
export function renamePlaylistPrompt(playlist: Playlist, title: string, then?: (name: string) => void): void {
  useAppStore.getState().openDialog({
    kind: "prompt",
    title,
    initial: playlist.name,
    confirm: "Rename",
    onSubmit: async (name) => {
      try {
        await api.updatePlaylist(playlist.id, name);
        then?.(name);
        useAppStore.getState().bumpLibrary();
      } catch (e) {
        toastError(e);
      }
    },
  });
}

export function confirmDeletePlaylist(playlist: Playlist, title: string): void {
  useAppStore.getState().openDialog({
    kind: "confirm",
    title,
    message: `Delete "${playlist.name}"? Your music files are not affected.`,
    confirm: "Delete",
    onConfirm: async () => {
      try {
        await api.deletePlaylist(playlist.id);
        const app = useAppStore.getState();
        // Back to where the user came from; with no way back, to the albums.
        if (app.history.length > 0) app.back();
        else app.go({ name: "albums" });
        app.bumpLibrary();
      } catch (e) {
        toastError(e);
      }
    },
  });
}
