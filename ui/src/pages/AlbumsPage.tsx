import { Disc3, LayoutGrid, Rows3 } from "lucide-react";
import { api, EmptyState, IconButton, PageHeader, Select, countNoun } from "../shared";
import { useLibraryQuery } from "../hooks/use-library-query";
import { useShownFor } from "../hooks/use-shown-for";
import { useStored } from "../hooks/use-stored";
import { useAppStore } from "../stores/app-store";
import type { Album } from "../api/records";
import { AlbumGrid } from "../views/AlbumGrid";
import type { GridMode } from "../views/AlbumGrid";

const SORTS = [
  { value: "name", label: "Name" },
  { value: "artist", label: "Artist" },
  { value: "year", label: "Year" },
  { value: "recent", label: "Recently added" },
];

/** How long the page is shown before it asks for its albums. */
const PASSING_MS = 200;

export function AlbumsPage() {
  const [sort, setSort] = useStored("orvan.albumSort", "name");
  const [grid, setGrid] = useStored("orvan.albumGrid", "covers");
  const mode: GridMode = grid === "cassettes" ? "cassettes" : "covers";
  // The listing of every album is big: a page passed through on the way to
  // another (as at start, the first page shown) does not ask for it.
  const due = useShownFor(PASSING_MS);
  const { data } = useLibraryQuery(api.albums as (sort: string) => Promise<Album[]>, [sort], due);
  const scanning = useAppStore((s) => s.scan !== null);

  return (
    <div>
      <PageHeader
        eyebrow="Library"
        title="Albums"
        meta={data ? countNoun(data.length, "album") : "\u00a0"}
        actions={
          <>
            <Select label="Sort albums" value={sort} onChange={setSort} options={SORTS} />
            <div className="inline-flex rounded-full border border-line p-0.5">
              <IconButton label="Album covers" active={mode === "covers"} aria-pressed={mode === "covers"} onClick={() => setGrid("covers")}>
                <LayoutGrid size={15} />
              </IconButton>
              <IconButton label="Cassettes" active={mode === "cassettes"} aria-pressed={mode === "cassettes"} onClick={() => setGrid("cassettes")}>
                <Rows3 size={15} />
              </IconButton>
            </div>
          </>
        }
      />
      {data === undefined ? null : data.length === 0 ? (
        scanning ? (
          <EmptyState icon={<Disc3 size={40} />} title="Scanning your music…">
            Albums will appear here as your files are read.
          </EmptyState>
        ) : (
          <EmptyState icon={<Disc3 size={40} />} title="No albums yet">
            Add music to your folder or rescan from Settings.
          </EmptyState>
        )
      ) : (
        <div className="px-8 pb-10">
          <AlbumGrid albums={data} mode={mode} />
        </div>
      )}
    </div>
  );
}
