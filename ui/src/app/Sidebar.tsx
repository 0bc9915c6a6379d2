import { memo, useEffect, useRef, useState } from "react";
import type { ReactNode } from "react";
import {
  CassetteTape,
  ChartColumn,
  Disc3,
  Folder,
  FolderTree,
  Heart,
  ListMusic,
  MicVocal,
  Music2,
  Piano,
  Plus,
  Radio,
  RotateCcwClock,
  Settings,
  Sparkles,
} from "lucide-react";
import { api, cx } from "../shared";
import { newMixtapePrompt, newPlaylistPrompt } from "../actions/playlist-actions";
import { useAppStore } from "../stores/app-store";
import { useIsPlaylistTarget } from "../stores/drag-store";
import type { FolderListing, Playlist } from "../api/records";
import { sameRoute } from "../stores/route";
import type { Route } from "../stores/route";
import { ExportStatus } from "./ExportStatus";
import { afterFirstPage } from "../hooks/first-page";
import { pickMusicFolder } from "../actions/folder-actions";
import { ScanStatus } from "./ScanStatus";
import { ScrollContext } from "../hooks/scroll-context";
import { useLibraryQuery } from "../hooks/use-library-query";
import { useVisibleRange } from "../views/use-visible-range";

interface NavItemProps {
  icon: ReactNode;
  label: string;
  route: Route;
  badge?: number;
  title?: string;
  onClick?: () => void;
  dropPlaylist?: number;
  targeted?: boolean;
}

function NavItem(props: NavItemProps) {
  const active = useAppStore((s) => sameRoute(s.route, props.route));
  return <NavButton {...props} active={active} />;
}

const NavButton = memo(function NavButton({
  icon,
  label,
  route,
  badge,
  title,
  onClick,
  dropPlaylist,
  targeted,
  active,
}: NavItemProps & { active: boolean }) {
  return (
    <button
      type="button"
      title={title}
      data-drop-playlist={dropPlaylist}
      aria-current={active ? "page" : undefined}
      onClick={() => {
        useAppStore.getState().go(route);
        onClick?.();
      }}
      className={cx(
        "flex h-8 w-full items-center gap-3 rounded-lg px-3 text-left text-sm transition-colors",
        active ? "bg-raised text-cream" : "text-muted hover:bg-raised/60 hover:text-cream",
        targeted && "ring-2 ring-amber",
      )}
    >
      <span className={cx("flex w-4 shrink-0 justify-center", active && "text-amber")}>{icon}</span>
      <span className="min-w-0 flex-1 truncate">{label}</span>
      {badge ? <span className="text-[11px] text-dim tabular-nums">{badge.toLocaleString()}</span> : null}
    </button>
  );
});

function Heading({ children, action }: { children: ReactNode; action?: ReactNode }) {
  return (
    <div className="mt-5 mb-1 flex items-center justify-between px-3 text-[11px] font-semibold tracking-[0.14em] text-dim uppercase">
      <span>{children}</span>
      {action}
    </div>
  );
}

function playlistIcon(p: Playlist) {
  if (p.kind === "smart") return <Sparkles size={15} />;
  if (p.kind === "mixtape") return <CassetteTape size={15} />;
  return <ListMusic size={15} />;
}

function PlaylistItem({ playlist }: { playlist: Playlist }) {
  const droppable = playlist.kind !== "smart";
  const targeted = useIsPlaylistTarget(playlist.id);
  return (
    <NavItem
      icon={playlistIcon(playlist)}
      label={playlist.name}
      route={{ name: "playlist", id: playlist.id }}
      badge={playlist.songCount}
      dropPlaylist={droppable ? playlist.id : undefined}
      targeted={droppable && targeted}
    />
  );
}

const fetchTopFolder = (): Promise<FolderListing> => api.folder(null);

/** A nav item's height (h-8). */
const NAV_ROW = 32;
const FOLDER_ROW = NAV_ROW;

/** The playlists in groups of 16: few enough groups that telling which are in view costs little at each frame. */
function playlistGroups(playlists: Playlist[]): Playlist[][] {
  const groups = [];
  for (let i = 0; i < playlists.length; i += 16) groups.push(playlists.slice(i, i + 16));
  return groups;
}
const folderIcon = <Folder size={15} />;

/** The folder a route shows, or undefined for any other route. */
const openFolder = (s: { route: Route }) => (s.route.name === "folder" ? s.route.path : undefined);

/**
 * The library's folders (thousands in a big library): only the items near the
 * nav's view exist, in a block of the full height, so the sidebar stays cheap
 * to lay out and to redraw when the library changes.
 */
function LibraryFolders() {
  const { data } = useLibraryQuery(fetchTopFolder, []);
  const body = useRef<HTMLDivElement>(null);
  const folders = data?.folders ?? [];
  const [start, end] = useVisibleRange(body, folders.length, FOLDER_ROW, 40, { overscan: 8 });
  const open = useAppStore(openFolder);
  if (!data || folders.length === 0) return null;
  const items = [];
  for (let i = start; i < end && i < folders.length; i++) {
    const f = folders[i];
    items.push(
      <div key={f.path} className="absolute inset-x-0" style={{ top: i * FOLDER_ROW, height: FOLDER_ROW }}>
        <NavButton
          icon={folderIcon}
          label={f.name}
          title={f.path}
          route={{ name: "folder", path: f.path }}
          badge={f.songCount}
          active={open === f.path}
        />
      </div>,
    );
  }
  return (
    <>
      <Heading>{data.path === null ? "Library Folders" : "Collections"}</Heading>
      <div ref={body} className="relative" style={{ height: folders.length * FOLDER_ROW }}>
        {items}
      </div>
    </>
  );
}

/** False until the first page has drawn its data. */
function useAfterFirstPage(): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => afterFirstPage(() => setReady(true)), []);
  return ready;
}

export function Sidebar() {
  const hasFolder = useAppStore((s) => Boolean(s.settings?.musicFolder));
  // The folders (a slow listing in a big library) come after the page's first data.
  const foldersDue = useAfterFirstPage();
  const playlists = useAppStore((s) => s.playlists);
  const [nav, setNav] = useState<HTMLElement | null>(null);
  // A layer of its own: the main area scrolling beside it does not paint its
  // hundreds of entries again at every frame.
  return (
    <aside className="flex w-[15rem] shrink-0 flex-col border-r border-line bg-panel will-change-transform">
      <div className="h-11 shrink-0" data-drag-region="" />
      <div className="flex items-center gap-2 px-5 pb-4" data-drag-region="">
        <img src="/cassette.svg" alt="" className="h-7 w-7" draggable={false} />
        <span className="font-display text-lg font-bold" data-drag-region="">
          Orvanta
        </span>
      </div>
      <nav
        ref={setNav}
        className="min-h-0 flex-1 overflow-y-auto px-2 pb-6 [mask-image:linear-gradient(to_bottom,black_calc(100%-1.5rem),transparent)]"
        aria-label="Library"
      >
        <NavItem icon={<Disc3 size={15} />} label="Albums" route={{ name: "albums" }} />
        <NavItem icon={<Music2 size={15} />} label="Songs" route={{ name: "songs" }} />
        <NavItem icon={<MicVocal size={15} />} label="Artists" route={{ name: "artists" }} />
        <NavItem icon={<Piano size={15} />} label="Music Directors" route={{ name: "composers" }} />
        <NavItem
          icon={<FolderTree size={15} />}
          label="Folders"
          route={{ name: "folder", path: null }}
          onClick={() => {
            if (!useAppStore.getState().settings?.musicFolder) void pickMusicFolder();
          }}
        />
        <NavItem icon={<Heart size={15} />} label="Favourites" route={{ name: "favorites" }} />
        <NavItem icon={<RotateCcwClock size={15} />} label="Recently Played" route={{ name: "recent" }} />
        <NavItem icon={<Radio size={15} />} label="Radio" route={{ name: "radio" }} />
        <NavItem icon={<ChartColumn size={15} />} label="Listening Stats" route={{ name: "stats" }} />
        {hasFolder && nav && foldersDue ? (
          <ScrollContext.Provider value={nav}>
            <LibraryFolders />
          </ScrollContext.Provider>
        ) : null}
        <Heading
          action={
            <button
              type="button"
              aria-label="New playlist"
              title="New playlist"
              className="rounded text-dim hover:text-cream"
              onClick={(e) => {
                const r = e.currentTarget.getBoundingClientRect();
                useAppStore.getState().openMenu(r.left, r.bottom + 4, [
                  { label: "New Playlist…", icon: <ListMusic size={15} />, onSelect: () => newPlaylistPrompt() },
                  { label: "New Smart Playlist…", icon: <Sparkles size={15} />, onSelect: () => useAppStore.getState().openDialog({ kind: "smart" }) },
                  { label: "New Mixtape…", icon: <CassetteTape size={15} />, onSelect: () => newMixtapePrompt() },
                ]);
              }}
            >
              <Plus size={14} />
            </button>
          }
        >
          Playlists
        </Heading>
        {playlists.length === 0 ? <div className="px-3 py-1 text-xs text-dim">No playlists yet.</div> : null}
        {playlistGroups(playlists).map((group) => (
          // A group out of the nav's view is neither laid out nor painted: a
          // change of page (its entry's colour) paints the entries in view only.
          <div key={group[0].id} className="[content-visibility:auto]" style={{ containIntrinsicSize: `auto ${group.length * NAV_ROW}px` }}>
            {group.map((p) => (
              <PlaylistItem key={p.id} playlist={p} />
            ))}
          </div>
        ))}
      </nav>
      <ScanStatus />
      <ExportStatus />
      <div className="border-t border-line p-2">
        <NavItem icon={<Settings size={15} />} label="Settings" route={{ name: "settings" }} />
      </div>
    </aside>
  );
}
