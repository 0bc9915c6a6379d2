// Creating playlists and mixtapes and adding songs to them (the song menu, the
// sidebar's new-playlist menu and songs dropped on a sidebar playlist).
import { api } from "../shared";
import { toastError, useAppStore } from "../stores/app-store";
import type { Playlist, Song } from "../api/records";
import { newMixtapeMeta } from "../playlists/mixtape";

function createPrompt(title: string, kind: "normal" | "mixtape", songs?: Song[]) {
  useAppStore.getState().openDialog({
    kind: "prompt",
    title,
    initial: "",
    confirm: "Create",
    onSubmit: async (name) => {
      let created: Playlist | null = null;
      try {
        created = (await api.createPlaylist(name, kind)) as Playlist;
        if (kind === "mixtape") await api.setPlaylistMeta(created.id, newMixtapeMeta(created));
        if (songs && songs.length > 0) {
          await api.addToPlaylist(
            created.id,
            songs.map((s) => s.id),
          );
        }
      } catch (e) {
        toastError(e);
      }
      if (!created) return;
      // Made, even when filling it failed: show it.
      const app = useAppStore.getState();
      app.bumpLibrary();
      app.go({ name: "playlist", id: created.id });
    },
  });
}

export function newPlaylistPrompt(songs?: Song[]): void {
  createPrompt("New Playlist", "normal", songs);
}

export function newMixtapePrompt(songs?: Song[]): void {
  createPrompt("New Mixtape", "mixtape", songs);
}

/** The toast after adding songs: `Recorded "Rain" onto Drive`, "Added 3 songs to Drive". */
export function addedMessage(playlist: Pick<Playlist, "name" | "kind">, songs: readonly Pick<Song, "title">[]): string {
  const what = songs.length === 1 ? `"${songs[0].title}"` : `${songs.length} songs`;
  return playlist.kind === "mixtape" ? `Recorded ${what} onto ${playlist.name}` : `Added ${what} to ${playlist.name}`;
}

/** Appends songs to a playlist; a mixtape puts them on the side they fit (the native side decides). */
export async function addSongsToPlaylist(playlist: Playlist, songs: Song[]): Promise<void> {
  if (songs.length === 0 || playlist.kind === "smart") return;
  try {
    await api.addToPlaylist(
      playlist.id,
      songs.map((s) => s.id),
    );
    const app = useAppStore.getState();
    app.toast(addedMessage(playlist, songs));
    app.bumpLibrary();
  } catch (e) {
    toastError(e);
  }
}
