// What the song menu, the rows and the shortcuts do to songs.
import { api, open } from "../shared";
import { countNoun } from "../kit";
import { player } from "../player/player";
import { toastError, useAppStore } from "../stores/app-store";
import type { Song } from "../api/records";

/** The favourite flag as last set on this page, else the record's. */
export function isFavourite(song: Song, favs = useAppStore.getState().favs): boolean {
  return favs.get(song.id) ?? song.favorite;
}

/** The stars as last set on this page, else the record's. */
export function currentRating(song: Song, ratings = useAppStore.getState().ratings): number {
  return ratings.get(song.id) ?? song.rating;
}

export async function applyRating(song: Song, stars: number): Promise<void> {
  try {
    await api.rateSong(song.id, stars);
    useAppStore.getState().setRating(song.id, stars);
    player.patchSong(song.id, { rating: stars });
  } catch (e) {
    toastError(e);
  }
}

export async function toggleFavourite(song: Song): Promise<void> {
  try {
    const favorite = await api.toggleFavorite(song.id);
    useAppStore.getState().setFav(song.id, favorite);
    player.patchSong(song.id, { favorite });
  } catch (e) {
    toastError(e);
  }
}

/** Opens the Edit Info dialog for the songs. */
export function openEditInfo(songs: Song[], title?: string): void {
  if (songs.length === 0) return;
  const name = title ?? (songs.length === 1 ? songs[0].title : `${songs.length} songs`);
  useAppStore.getState().openDialog({ kind: "tags", songIds: songs.map((s) => s.id), title: name });
}

/** Puts the songs' files on the clipboard as a folder named `name`. */
export async function copySongFiles(songs: Song[], name: string): Promise<void> {
  if (songs.length === 0) return;
  try {
    const result = await api.copySongsToClipboard(
      songs.map((s) => s.id),
      name,
    );
    const what = countNoun(Number(result?.files ?? songs.length), "song");
    useAppStore
      .getState()
      .toast(
        result?.numbered
          ? `${what} copied as a “${name}” folder. Open your pen drive in the file manager and press Ctrl+V.`
          : `${what} copied (original file names: your music is on a different disk). Open your pen drive in the file manager and press Ctrl+V.`,
      );
  } catch (e) {
    toastError(e);
  }
}

/** Where the export folder dialog starts: the removable-media folder of this user. */
function removableMediaFolder(): string {
  return "/media";
}

/** Asks for a folder and starts copying the songs there. */
export async function exportSongsToFolder(songs: Song[], name: string): Promise<void> {
  if (songs.length === 0) return;
  const app = useAppStore.getState();
  if (app.exportJob) {
    app.toast("An export is already running", "error");
    return;
  }
  let destination: string | string[] | null;
  try {
    destination = await open({ directory: true, multiple: false, title: `Export “${name}” to…`, defaultPath: removableMediaFolder() });
  } catch (e) {
    toastError(e);
    return;
  }
  if (typeof destination !== "string") return;
  app.setExportJob({ done: 0, total: songs.length, current: "", name });
  try {
    await api.exportSongs(
      songs.map((s) => s.id),
      name,
      destination,
    );
  } catch (e) {
    useAppStore.getState().setExportJob(null);
    toastError(e);
  }
}
