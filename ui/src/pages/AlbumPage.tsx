import { Ellipsis, ListMusic, Shuffle } from "lucide-react";
import { api, Artwork, Button, Cassette, formatMinutes, IconButton, Play, countNoun } from "../shared";
import { player, useIsPlaying } from "../player/player";
import { useLibraryQuery } from "../hooks/use-library-query";
import { useStored } from "../hooks/use-stored";
import { openSongMenu } from "../menus/song-menu";
import { useAppStore } from "../stores/app-store";
import type { AlbumDetail } from "../api/records";
import { albumSubtitle } from "../views/AlbumGrid";
import { SongList } from "../views/SongList";
import { SideList } from "../views/TrackRow";
import { useCassetteProgress } from "../views/use-cassette-progress";
import { CassetteTape } from "lucide-react";

export function AlbumPage({ id }: { id: number }) {
  const { data } = useLibraryQuery(api.album as (id: number) => Promise<AlbumDetail>, [id]);
  const [stored, setMode] = useStored("orvan.albumMode", "cassette");
  const mode = stored === "list" ? "list" : "cassette";
  const tape = useCassetteProgress(data?.songs);
  const isPlaying = useIsPlaying();
  if (!data) return null;
  const { album, songs } = data;
  const play = (i?: number, shuffle = false) => player.playSongs(songs, i, { shuffle });
  const length = songs.reduce((sum, s) => sum + s.duration, 0);
  const line = [album.year ? String(album.year) : "", countNoun(songs.length, "song"), formatMinutes(length)].filter(Boolean).join(" · ");
  const artistId = album.artistId;

  return (
    <div>
      <header className="flex flex-wrap items-end gap-8 px-8 pt-4 pb-8">
        {mode === "cassette" ? (
          <div className="w-full max-w-[440px]">
            <Cassette
              key={tape.side}
              className="cassette-flip"
              title={album.name}
              subtitle={albumSubtitle(album)}
              side={tape.side}
              spinning={tape.spinning}
              progress={tape.progress}
              seed={album.id}
              artwork={album.artworkPath}
            />
          </div>
        ) : (
          <Artwork path={album.artworkPath} seed={album.id} name={album.name} className="h-56 w-56 rounded-xl shadow-2xl" />
        )}
        <div className="min-w-0 flex-1">
          <div className="mb-1 text-[11px] font-semibold tracking-[0.18em] text-amber uppercase">Album</div>
          <h1 className="font-display text-4xl leading-tight font-bold tracking-tight">{album.name}</h1>
          <div className="mt-1 text-muted">
            {artistId !== null ? (
              <button type="button" className="hover:text-cream hover:underline" onClick={() => useAppStore.getState().go({ name: "artist", id: artistId })}>
                {album.artist}
              </button>
            ) : (
              album.artist
            )}
          </div>
          <div className="mt-1 text-sm text-dim">{line}</div>
          <div className="mt-4 flex flex-wrap items-center gap-2">
            <Button variant="primary" onClick={() => play(0)}>
              <Play size={15} className="fill-current" /> Play
            </Button>
            <Button onClick={() => play(undefined, true)}>
              <Shuffle size={15} /> Shuffle
            </Button>
            <IconButton
              label="More"
              onClick={(e) => {
                if (songs.length === 0) return;
                const r = e.currentTarget.getBoundingClientRect();
                openSongMenu(r.left, r.bottom + 4, songs[0], { songs, name: album.name });
              }}
            >
              <Ellipsis size={16} />
            </IconButton>
            <div className="inline-flex rounded-full border border-line p-0.5">
              <IconButton label="Cassette mode" active={mode === "cassette"} aria-pressed={mode === "cassette"} onClick={() => setMode("cassette")}>
                <CassetteTape size={15} />
              </IconButton>
              <IconButton label="Track list" active={mode === "list"} aria-pressed={mode === "list"} onClick={() => setMode("list")}>
                <ListMusic size={15} />
              </IconButton>
            </div>
          </div>
        </div>
      </header>
      {mode === "cassette" ? (
        <div className="flex flex-col gap-8 px-8 pb-10 xl:flex-row">
          <SideList label="A" songs={tape.sideA} offset={0} playingIndex={tape.playingIndex} isPlaying={isPlaying} onPlay={(i) => play(i)} />
          <SideList label="B" songs={tape.sideB} offset={tape.sideA.length} playingIndex={tape.playingIndex} isPlaying={isPlaying} onPlay={(i) => play(i)} />
        </div>
      ) : (
        <SongList songs={songs} showTrack showAlbum={false} />
      )}
    </div>
  );
}
