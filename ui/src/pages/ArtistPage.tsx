import { Shuffle } from "lucide-react";
import { api, Artwork, Button, PageHeader, Play, Section, countNoun } from "../shared";
import { player } from "../player/player";
import { useLibraryQuery } from "../hooks/use-library-query";
import type { ArtistDetail } from "../api/records";
import { AlbumGrid } from "../views/AlbumGrid";
import { SongList } from "../views/SongList";
import type { ArtistKind } from "./ArtistsPage";

const fetchOne = (kind: ArtistKind, id: number): Promise<ArtistDetail> => (kind === "composers" ? api.composer(id) : api.artist(id));

export function ArtistPage({ kind, id }: { kind: ArtistKind; id: number }) {
  const { data } = useLibraryQuery(fetchOne, [kind, id]);
  if (!data) return null;
  const { artist, albums, songs } = data;
  return (
    <div>
      <PageHeader
        eyebrow={kind === "composers" ? "Music director" : "Artist"}
        title={artist.name}
        meta={`${countNoun(songs.length, "song")} · ${countNoun(albums.length, "album")}`}
        art={<Artwork path={artist.artworkPath} seed={artist.id} name={artist.name} className="h-40 w-40 shrink-0 rounded-full shadow-2xl" />}
        actions={
          <>
            <Button variant="primary" disabled={songs.length === 0} onClick={() => player.playSongs(songs, 0)}>
              <Play size={15} className="fill-current" /> Play
            </Button>
            <Button disabled={songs.length === 0} onClick={() => player.playSongs(songs, undefined, { shuffle: true })}>
              <Shuffle size={15} /> Shuffle
            </Button>
          </>
        }
      />
      {albums.length > 0 ? (
        <Section title="Albums">
          <AlbumGrid albums={albums} mode="covers" />
        </Section>
      ) : null}
      <h2 className="px-8 pb-2 font-display text-lg font-semibold">Songs</h2>
      <SongList songs={songs} />
    </div>
  );
}
