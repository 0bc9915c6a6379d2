import { Fragment } from "react";
import { ChevronRight, Ellipsis, Folder, FolderPlus, FolderTree, Shuffle } from "lucide-react";
import { api, Button, countNoun, EmptyState, IconButton, Play } from "../../shared";
import { addFoldersPrompt, playFolder } from "../../actions/folder-browser-actions";
import { useLibraryQuery } from "../../hooks/use-library-query";
import { openFolderMenu } from "../../menus/folder-menu";
import { useAppStore } from "../../stores/app-store";
import type { FolderListing } from "../../api/records";
import { SongList } from "../../views/SongList";
import { FolderGrid } from "./FolderGrid";

const fetchFolder = (path: string | null): Promise<FolderListing> => api.folder(path);

function Crumbs({ crumbs }: { crumbs: FolderListing["crumbs"] }) {
  return (
    <nav aria-label="Folder path" className="mb-2 flex flex-wrap items-center gap-1 text-xs text-muted">
      <FolderTree size={13} className="mr-1" />
      {crumbs.map((c, i) => (
        <Fragment key={`${i}:${c.path}`}>
          {i > 0 ? <ChevronRight size={12} className="text-dim" /> : null}
          {i === crumbs.length - 1 ? (
            <span className="text-cream">{c.name}</span>
          ) : (
            <button type="button" className="hover:text-cream hover:underline" onClick={() => useAppStore.getState().go({ name: "folder", path: c.path })}>
              {c.name}
            </button>
          )}
        </Fragment>
      ))}
    </nav>
  );
}

/** One folder of the library: its sub-folders as cards and its own songs as a list. */
export function FolderPage({ path }: { path: string | null }) {
  const { data } = useLibraryQuery(fetchFolder, [path]);
  const folders = useAppStore((s) => s.settings?.folders);
  if (!data) return null;
  const main = folders?.[0] ?? null;
  const removable = data.path !== null && (folders ?? []).slice(1).includes(data.path);
  const canAdd = data.path === null || data.crumbs.length === 1;
  const hasSubfolders = data.folders.length > 0;
  const line = [hasSubfolders ? countNoun(data.folders.length, "folder") : "", countNoun(data.totalSongs, "song")].filter(Boolean).join(" · ");
  const listingPath = data.path;

  return (
    <div>
      <header className="px-8 pt-4 pb-6">
        <Crumbs crumbs={data.crumbs} />
        <h1 className="truncate font-display text-4xl leading-tight font-bold tracking-tight">{data.name}</h1>
        <div className="mt-1.5 text-sm text-muted">{line}</div>
        <div className="mt-4 flex flex-wrap items-center gap-2">
          {listingPath !== null && data.totalSongs > 0 ? (
            <>
              <Button variant="primary" onClick={() => void playFolder(listingPath)}>
                <Play size={15} className="fill-current" /> Play
              </Button>
              <Button onClick={() => void playFolder(listingPath, true)}>
                <Shuffle size={15} /> Shuffle
              </Button>
              <IconButton
                label="More"
                onClick={(e) => {
                  const r = e.currentTarget.getBoundingClientRect();
                  void openFolderMenu(r.left, r.bottom + 4, listingPath, removable);
                }}
              >
                <Ellipsis size={16} />
              </IconButton>
            </>
          ) : null}
          {canAdd ? (
            <Button onClick={() => void addFoldersPrompt()}>
              <FolderPlus size={15} /> Add Folder…
            </Button>
          ) : null}
        </div>
        {canAdd ? <p className="mt-3 text-xs text-dim">Tip: drag folders from the file manager onto this window to add them to your library.</p> : null}
      </header>
      {hasSubfolders ? (
        <div className="px-8 pb-8">
          <FolderGrid folders={data.folders} mainFolder={main} />
        </div>
      ) : null}
      {data.songs.length > 0 ? (
        <div className="pb-8">
          {hasSubfolders ? <h2 className="px-8 pb-3 font-display text-lg font-semibold">Songs in this folder</h2> : null}
          <SongList songs={data.songs} />
        </div>
      ) : null}
      {!hasSubfolders && data.songs.length === 0 ? (
        <EmptyState icon={<Folder size={40} />} title="No music here yet">
          Songs appear here once they've been scanned.
        </EmptyState>
      ) : null}
    </div>
  );
}
