import { MicVocal, Piano } from "lucide-react";
import { api, Artwork, EmptyState, PageHeader } from "../shared";
import { useLibraryQuery } from "../hooks/use-library-query";
import { useReloadOn } from "../hooks/use-reload-on";
import { useAppStore } from "../stores/app-store";
import type { ArtistSummary } from "../api/records";

export type ArtistKind = "artists" | "composers";

export function artistCounts(a: ArtistSummary): string {
  const songs = `${a.songCount} ${a.songCount === 1 ? "song" : "songs"}`;
  return a.albumCount > 1 ? `${songs} · ${a.albumCount} albums` : songs;
}

const fetchList = (kind: ArtistKind): Promise<ArtistSummary[]> =>
  kind === "composers" ? api.composers() : api.artists();

export function ArtistsPage({ kind }: { kind: ArtistKind }) {
  const composers = kind === "composers";
  const fallback = useAppStore((s) => s.settings?.composerFallback ?? false);
  const { data, reload } = useLibraryQuery(fetchList, [kind]);
  useReloadOn(fallback, reload);
  const noun = composers ? "music directors" : "artists";
  return (
    <div>
      <PageHeader eyebrow="Library" title={composers ? "Music Directors" : "Artists"} meta={data ? `${data.length.toLocaleString()} ${noun}` : "\u00a0"} />
      {data === undefined ? null : data.length === 0 ? (
        composers ? (
          <EmptyState icon={<Piano size={40} />} title="No music directors yet">
            They come from the composer tag in your files, or the album artist when that's missing (see Settings).
          </EmptyState>
        ) : (
          <EmptyState icon={<MicVocal size={40} />} title="No artists yet" />
        )
      ) : (
        <div className="grid gap-x-5 gap-y-7 px-8 pb-10" style={{ gridTemplateColumns: "repeat(auto-fill, minmax(140px, 1fr))" }}>
          {data.map((a) => (
            <button
              key={a.id}
              type="button"
              className="group flex min-w-0 flex-col items-center text-center"
              style={{ contentVisibility: "auto", containIntrinsicSize: "140px 200px" }}
              onClick={() => useAppStore.getState().go({ name: composers ? "composer" : "artist", id: a.id })}
            >
              <Artwork path={a.artworkPath} seed={a.id} name={a.name} className="aspect-square w-full rounded-full shadow-lg transition-transform group-hover:scale-[1.03]" />
              <div className="mt-2 w-full truncate text-sm font-medium text-cream">{a.name}</div>
              <div className="w-full truncate text-xs text-muted">{artistCounts(a)}</div>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
