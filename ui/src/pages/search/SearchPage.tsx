import { CassetteTape, ListMusic, Search, Sparkles } from "lucide-react";
import { api, Artwork, countNoun, EmptyState, Section } from "../../shared";
import { useLibraryQuery } from "../../hooks/use-library-query";
import { useAppStore } from "../../stores/app-store";
import type { Playlist } from "../../api/records";
import { AlbumGrid } from "../../views/AlbumGrid";
import { SongList } from "../../views/SongList";
import type { SearchResults } from "../../shared";
export type { SearchResults };

/** Album cards shown at most, of the 24 the search may find. */
export const SEARCH_ALBUMS_SHOWN = 12;

const fetchSearch = (query: string): Promise<SearchResults> => api.search(query);

function playlistIcon(kind: Playlist["kind"]) {
  if (kind === "smart") return <Sparkles size={18} />;
  if (kind === "mixtape") return <CassetteTape size={18} />;
  return <ListMusic size={18} />;
}

const CHIP = "flex min-w-0 items-center gap-3 rounded-full border border-line bg-panel py-1.5 pr-5 pl-1.5 text-left hover:bg-raised";

/** What the library search found for the top bar's text. */
export function SearchPage() {
  // The native side trims the text too: texts that differ only in blanks are one search.
  const query = useAppStore((s) => s.query.trim());
  const { data } = useLibraryQuery(fetchSearch, [query]);
  if (!data) return null;
  const go = useAppStore.getState().go;
  const empty = data.albums.length === 0 && data.songs.length === 0 && data.artists.length === 0 && data.playlists.length === 0;
  if (empty) {
    return (
      <EmptyState icon={<Search size={40} />} title={`No results for “${query}”`}>
        Try a song title, album, artist or genre.
      </EmptyState>
    );
  }
  return (
    <div className="pt-4" data-search-results="">
      {data.albums.length > 0 ? (
        <Section title="Albums">
          <AlbumGrid albums={data.albums.slice(0, SEARCH_ALBUMS_SHOWN)} />
        </Section>
      ) : null}
      {data.songs.length > 0 ? (
        <div className="pb-8">
          <h2 className="px-8 pb-3 font-display text-lg font-semibold">Songs</h2>
          <SongList songs={data.songs} />
        </div>
      ) : null}
      {data.artists.length > 0 ? (
        <Section title="Artists">
          <div className="flex flex-wrap gap-3">
            {data.artists.map((a) => (
              <button key={a.id} type="button" className={CHIP} onClick={() => go({ name: "artist", id: a.id })}>
                <Artwork path={a.artworkPath} seed={a.id} name={a.name} size={40} className="h-10 w-10 shrink-0 rounded-full" />
                <span className="min-w-0">
                  <span className="block truncate text-sm text-cream">{a.name}</span>
                  <span className="block text-xs text-muted">{countNoun(a.songCount, "song")}</span>
                </span>
              </button>
            ))}
          </div>
        </Section>
      ) : null}
      {data.playlists.length > 0 ? (
        <Section title="Playlists">
          <div className="flex flex-wrap gap-3">
            {data.playlists.map((p) => (
              <button key={p.id} type="button" className={CHIP + " pl-4"} onClick={() => go({ name: "playlist", id: p.id })}>
                <span className="text-amber">{playlistIcon(p.kind)}</span>
                <span className="min-w-0">
                  <span className="block truncate text-sm text-cream">{p.name}</span>
                  <span className="block text-xs text-muted">{countNoun(p.songCount, "song")}</span>
                </span>
              </button>
            ))}
          </div>
        </Section>
      ) : null}
    </div>
  );
}
