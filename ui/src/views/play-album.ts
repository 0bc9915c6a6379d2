import { api } from "../shared";
import { player } from "../player/player";
import { toastError } from "../stores/app-store";
import type { AlbumDetail } from "../api/records";

/** Plays an album from its first song, or shuffled. */
export async function playAlbum(albumId: number, shuffle = false): Promise<void> {
  try {
    const detail: AlbumDetail = await api.album(albumId);
    player.playSongs(detail.songs, shuffle ? undefined : 0, { shuffle });
  } catch (e) {
    toastError(e);
  }
}
