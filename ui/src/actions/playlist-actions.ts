// Creating playlists and mixtapes and adding songs to them.
import { api, PALETTE } from "../shared";
import { toastError, useAppStore } from "../stores/app-store";
import type { Playlist, Song } from "../stores/records";

function createPrompt(title: string, kind: "normal" | "mixtape", songs?: Song[]) {
  useAppStore.getState().openDialog({
    kind: "prompt",
    title,
    initial: "",
    confirm: "Create",
    onSubmit: async (name) => {
      try {
        const playlist: Playlist = await api.createPlaylist(name, kind);
        if (kind === "mixtape") {
          await api.setPlaylistMeta(playlist.id, {
            tape: 60,
            label: playlist.name,
            color: PALETTE[playlist.id % 8],
            note: "",
          });
        }
        if (songs && songs.length > 0) {
          await api.addToPlaylist(
            playlist.id,
            songs.map((s) => s.id),
          );
        }
        const app = useAppStore.getState();
        app.bumpLibrary();
        app.go({ name: "playlist", id: playlist.id });
      } catch (e) {
        toastError(e);
      }
    },
  });
}

export function newPlaylistPrompt(songs?: Song[]): void {
  createPrompt("New Playlist", "normal", songs);
}

export function newMixtapePrompt(songs?: Song[]): void {
  createPrompt("New Mixtape", "mixtape", songs);
}

export async function addSongsToPlaylist(playlist: Playlist, songs: Song[]): Promise<void> {
  if (songs.length === 0) return;
  try {
    await api.addToPlaylist(
      playlist.id,
      songs.map((s) => s.id),
    );
    const what = songs.length === 1 ? `"${songs[0].title}"` : `${songs.length} songs`;
    const app = useAppStore.getState();
    app.toast(playlist.kind === "mixtape" ? `Recorded ${what} onto ${playlist.name}` : `Added ${what} to ${playlist.name}`);
    app.bumpLibrary();
  } catch (e) {
    toastError(e);
  }
}
