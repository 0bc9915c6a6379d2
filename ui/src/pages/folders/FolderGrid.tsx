import { memo, useLayoutEffect, useRef, useState } from "react";
import { Folder } from "lucide-react";
import { Artwork, countNoun, seedHash } from "../../shared";
import { playFolder } from "../../actions/folder-browser-actions";
import { openFolderMenu } from "../../menus/folder-menu";
import { useAppStore } from "../../stores/app-store";
import type { FolderEntry } from "../../api/records";
import { CardPlayButton } from "../../views/CardPlayButton";
import { gridLayout, GAP_X } from "../../views/grid-layout";
import { useVisibleRange } from "../../views/use-visible-range";

interface CardProps {
  folder: FolderEntry;
  primary: boolean;
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A sub-folder (or library folder) card: click opens it, right-click its menu. */
export const FolderCard = memo(function FolderCard({ folder, primary, left, top, width, height }: CardProps) {
  const removable = folder.isLibraryFolder && !primary;
  return (
    <div
      className="group absolute cursor-pointer"
      style={{ left, top, width, height }}
      title={folder.path}
      data-folder-card={folder.path}
      onClick={() => useAppStore.getState().go({ name: "folder", path: folder.path })}
      onContextMenu={(e) => {
        e.preventDefault();
        void openFolderMenu(e.clientX, e.clientY, folder.path, removable);
      }}
    >
      <div className="relative">
        <Artwork path={folder.artworkPath} seed={seedHash(folder.path)} name={folder.name} className="aspect-square w-full rounded-lg shadow-lg" />
        <span className="absolute top-2 left-2 flex h-6 w-6 items-center justify-center rounded-md bg-ink/70 text-cream">
          <Folder size={13} />
        </span>
        <CardPlayButton label={`Play ${folder.name}`} onPlay={() => void playFolder(folder.path)} />
      </div>
      <div className="mt-2 h-10 min-w-0">
        <div className="truncate text-sm font-medium text-cream">{folder.name}</div>
        <div className="truncate text-xs text-muted">
          {countNoun(folder.songCount, "song")}
          {folder.isLibraryFolder && primary ? " · main folder" : ""}
        </div>
      </div>
    </div>
  );
});

/** Folder cards in rows; only the rows near the view exist (thousands of folders stay cheap). */
export function FolderGrid({ folders, mainFolder }: { folders: FolderEntry[]; mainFolder: string | null }) {
  const body = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = body.current;
    if (!el) return;
    setWidth(el.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const layout = gridLayout(width, "covers");
  const rowCount = Math.ceil(folders.length / layout.columns);
  const [startRow, endRow] = useVisibleRange(body, rowCount, layout.rowPitch, 6, { overscan: 2 });
  const cards = [];
  if (width > 0) {
    const last = Math.min(folders.length, endRow * layout.columns);
    for (let i = startRow * layout.columns; i < last; i++) {
      const folder = folders[i];
      const col = i % layout.columns;
      const row = Math.floor(i / layout.columns);
      cards.push(
        <FolderCard
          key={folder.path}
          folder={folder}
          primary={folder.path === mainFolder}
          left={col * (layout.cardWidth + GAP_X)}
          top={row * layout.rowPitch}
          width={layout.cardWidth}
          height={layout.cardHeight}
        />,
      );
    }
  }
  return (
    <div ref={body} className="relative" style={{ height: Math.max(0, rowCount * layout.rowPitch - (rowCount > 0 ? 28 : 0)) }} data-folder-grid="">
      {cards}
    </div>
  );
}
