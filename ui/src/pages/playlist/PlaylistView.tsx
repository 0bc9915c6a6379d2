import { useCallback, useState } from "react";
import { ListMusic, Pencil, Shuffle, Sparkles, Trash2, Wand2 } from "lucide-react";
import { api, Button, countNoun, EmptyState, formatMinutes, PageHeader, paletteColor, Play } from "../../shared";
import { player } from "../../player/player";
import { useLibraryQuery } from "../../hooks/use-library-query";
import { toastError, useAppStore } from "../../stores/app-store";
import type { MenuItem } from "../../stores/app-store";
import type { Song } from "../../api/records";
import { CopyExportButtons } from "../../views/CopyExportButtons";
import { SongList } from "../../views/SongList";
import { MixtapeView } from "./MixtapeView";
import { confirmDeletePlaylist, renamePlaylistPrompt } from "./playlist-edits";
import type { PlaylistContents } from "./playlist-edits";
import type { PlaylistStart } from "../../shared";

const ignore = () => {};

/** The page of one playlist; mixtapes get their own page. */
export function PlaylistView({ id }: { id: number }) {
  // A long list's first rows are drawn from the start of its answer; the page is
  // whole (its length, its actions) once all of it has arrived.
  const [start, setStart] = useState<PlaylistStart | null>(null);
  const fetchPlaylist = useCallback((listId: number) => api.playlist(listId, setStart), []);
  const { data, reload } = useLibraryQuery(fetchPlaylist, [id]);
  if (!data) {
    if (!start || start.playlist.id !== id || start.playlist.kind === "mixtape") return null;
    return <ListPage contents={{ ...start, entryIds: [], sides: [] }} reload={reload} arriving />;
  }
  if (data.playlist.kind === "mixtape") return <MixtapeView key={data.playlist.id} contents={data} />;
  return <ListPage contents={data} reload={reload} />;
}

/** `arriving`: only the first songs are here yet; the rows after them wait, and so do the actions. */
function ListPage({ contents, reload, arriving = false }: { contents: PlaylistContents; reload: () => void; arriving?: boolean }) {
  const { playlist, songs, entryIds } = contents;
  const smart = playlist.kind === "smart";
  const count = arriving ? Math.max(playlist.songCount, songs.length) : songs.length;
  const none = count === 0;
  const total = songs.reduce((sum, s) => sum + (Number.isFinite(s.duration) ? s.duration : 0), 0);

  const move = useCallback(
    (from: number, to: number) => {
      api
        .movePlaylistEntry(playlist.id, from, to)
        .catch(toastError)
        .finally(reload);
    },
    [playlist.id, reload],
  );
  const extraMenu = useCallback(
    (_song: Song, index: number): MenuItem[] => [
      {
        label: "Remove from Playlist",
        danger: true,
        icon: <Trash2 size={15} />,
        onSelect: () => {
          api
            .removeFromPlaylist(playlist.id, [entryIds[index]])
            .then(() => useAppStore.getState().bumpLibrary())
            .catch(toastError);
        },
      },
    ],
    [playlist.id, entryIds],
  );

  const art = (
    <div
      className="flex h-40 w-40 shrink-0 items-center justify-center rounded-xl text-cream/80 shadow-2xl"
      style={{ background: `linear-gradient(135deg, ${paletteColor(playlist.id + 3)}, #231b16)` }}
    >
      {smart ? <Sparkles size={56} /> : <ListMusic size={56} />}
    </div>
  );

  return (
    <div>
      <PageHeader
        eyebrow={smart ? "Smart Playlist" : "Playlist"}
        title={playlist.name}
        meta={none ? "Empty" : arriving ? countNoun(count, "song") : `${countNoun(count, "song")} · ${formatMinutes(total)}`}
        art={art}
        actions={
          <>
            <Button variant="primary" disabled={none || arriving} onClick={() => player.playSongs(songs, 0)}>
              <Play size={15} className="fill-current" /> Play
            </Button>
            <Button disabled={none || arriving} onClick={() => player.playSongs(songs, undefined, { shuffle: true })}>
              <Shuffle size={15} /> Shuffle
            </Button>
            <CopyExportButtons songs={songs} name={playlist.name} disabled={arriving} />
            {smart ? (
              <Button variant="ghost" onClick={() => useAppStore.getState().openDialog({ kind: "smart", playlist })}>
                <Wand2 size={15} /> Edit Rules
              </Button>
            ) : null}
            <Button variant="ghost" onClick={() => renamePlaylistPrompt(playlist, "Rename Playlist")}>
              <Pencil size={15} /> Rename
            </Button>
            <Button variant="ghost" onClick={() => confirmDeletePlaylist(playlist, "Delete Playlist")}>
              <Trash2 size={15} /> Delete
            </Button>
          </>
        }
      />
      {none ? (
        smart ? (
          <EmptyState icon={<Sparkles size={40} />} title="No songs match yet">
            Songs that match the rules appear here automatically as your library grows.
          </EmptyState>
        ) : (
          <EmptyState icon={<ListMusic size={40} />} title="This playlist is empty">
            Drag songs onto this playlist in the sidebar, or use “Add to Playlist” from any song's menu.
          </EmptyState>
        )
      ) : arriving ? (
        <SongList songs={songs} count={count} onPlay={ignore} />
      ) : smart ? (
        <SongList songs={songs} />
      ) : (
        <SongList songs={songs} onMove={move} extraMenu={extraMenu} />
      )}
    </div>
  );
}
