import {
  CassetteTape,
  Copy,
  Disc3,
  FolderOpen,
  HardDrive,
  Heart,
  ListEnd,
  ListMusic,
  ListPlus,
  ListStart,
  Pencil,
  Star,
  WandSparkles,
} from "lucide-react";
import { api } from "../shared";
import { player } from "../player/player";
import { openCleanup } from "../actions/tag-actions";
import { addSongsToPlaylist, newMixtapePrompt, newPlaylistPrompt } from "../actions/playlist-actions";
import {
  applyRating,
  copySongFiles,
  currentRating,
  exportSongsToFolder,
  isFavourite,
  openEditInfo,
  toggleFavourite,
} from "../actions/song-actions";
import { toastError, useAppStore } from "../stores/app-store";
import type { MenuItem } from "../stores/app-store";
import type { Song } from "../api/records";

export interface SongMenuOptions {
  songs?: Song[];
  name?: string;
  extra?: MenuItem[];
}

/** "★★★☆☆" for three stars. */
export function starLabel(stars: number): string {
  return "★".repeat(stars) + "☆".repeat(5 - stars);
}

/** The name used when copying or exporting the songs. */
export function songsName(songs: Song[], name?: string): string {
  if (name) return name;
  if (songs.length === 1) return songs[0].title;
  return songs[0]?.album || "Orvanta songs";
}

/** The menu items for one song, or for several when `songs` is given. */
export function songMenu(song: Song, options: SongMenuOptions = {}): MenuItem[] {
  const songs = options.songs ?? [song];
  const one = songs.length === 1;
  const name = songsName(songs, options.name);
  const app = useAppStore.getState();
  const targets = app.playlists.filter((p) => p.kind !== "smart");

  const playlistItems: MenuItem[] = [
    { label: "New Playlist…", icon: <ListPlus size={15} />, onSelect: () => newPlaylistPrompt(songs) },
    { label: "New Mixtape…", icon: <CassetteTape size={15} />, onSelect: () => newMixtapePrompt(songs) },
  ];
  if (targets.length > 0) {
    playlistItems.push({ separator: true });
    for (const p of targets) {
      playlistItems.push({
        label: p.name,
        icon: p.kind === "mixtape" ? <CassetteTape size={15} /> : <ListMusic size={15} />,
        onSelect: () => void addSongsToPlaylist(p, songs),
      });
    }
  }

  const items: MenuItem[] = [
    { label: "Play Next", icon: <ListStart size={15} />, onSelect: () => player.playNext(songs) },
    { label: "Add to Queue", icon: <ListEnd size={15} />, onSelect: () => player.enqueue(songs) },
    { label: "Add to Playlist", icon: <ListMusic size={15} />, submenu: playlistItems },
    { separator: true },
  ];

  if (one) {
    const fav = isFavourite(song, app.favs);
    const stars = currentRating(song, app.ratings);
    items.push({
      label: fav ? "Remove from Favourites" : "Add to Favourites",
      icon: <Heart size={15} className={fav ? "fill-tape text-tape" : undefined} />,
      onSelect: () => void toggleFavourite(song),
    });
    items.push({
      label: stars > 0 ? `Rating: ${"★".repeat(stars)}` : "Rate",
      icon: <Star size={15} className={stars > 0 ? "fill-amber text-amber" : undefined} />,
      submenu: [
        ...[5, 4, 3, 2, 1].map((n) => ({ label: starLabel(n), onSelect: () => void applyRating(song, n) })),
        { separator: true },
        { label: "Clear rating", disabled: stars === 0, onSelect: () => void applyRating(song, 0) },
      ],
    });
    if (song.albumId !== null && song.albumId !== undefined) {
      const albumId = song.albumId;
      items.push({
        label: "Go to Album",
        icon: <Disc3 size={15} />,
        onSelect: () => useAppStore.getState().go({ name: "album", id: albumId }),
      });
    }
  }

  items.push(
    {
      label: one ? "Edit Info…" : `Edit Info for ${songs.length} Songs…`,
      icon: <Pencil size={15} />,
      onSelect: () => openEditInfo(songs),
    },
    {
      label: one ? "Copy File" : `Copy ${songs.length} Files`,
      icon: <Copy size={15} />,
      onSelect: () => void copySongFiles(songs, name),
    },
    { label: "Export to Folder…", icon: <HardDrive size={15} />, onSelect: () => void exportSongsToFolder(songs, name) },
    {
      label: "Clean Up Tags…",
      icon: <WandSparkles size={15} />,
      onSelect: () => openCleanup(songs),
    },
  );
  if (one) {
    items.push({
      label: "Show in File Manager",
      icon: <FolderOpen size={15} />,
      onSelect: () => void api.reveal(song.id).catch(toastError),
    });
  }
  if (options.extra && options.extra.length > 0) items.push({ separator: true }, ...options.extra);
  return items;
}

/** Opens the song menu at a point. */
export function openSongMenu(x: number, y: number, song: Song, options?: SongMenuOptions): void {
  useAppStore.getState().openMenu(x, y, songMenu(song, options));
}
