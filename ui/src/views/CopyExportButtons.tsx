import { Copy, HardDrive } from "lucide-react";
import { Button } from "../shared";
import { copySongFiles, exportSongsToFolder } from "../actions/song-actions";
import type { Song } from "../api/records";

export function CopyExportButtons({ songs, name, disabled = false }: { songs: Song[]; name: string; disabled?: boolean }) {
  const none = disabled || songs.length === 0;
  return (
    <>
      <Button
        variant="ghost"
        disabled={none}
        title="Copy the files, then paste them in the file manager (Ctrl+V)"
        onClick={() => void copySongFiles(songs, name)}
      >
        <Copy size={15} /> Copy Files
      </Button>
      <Button variant="ghost" disabled={none} title="Copy the files to a folder or pen drive" onClick={() => void exportSongsToFolder(songs, name)}>
        <HardDrive size={15} /> Export to Folder…
      </Button>
    </>
  );
}
