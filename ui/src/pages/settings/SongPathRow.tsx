import { FolderOpen } from "lucide-react";
import { api, formatTime, IconButton } from "../../shared";
import { toastError } from "../../stores/app-store";
import type { Song } from "../../api/records";

/** One song of the missing or duplicate lists, with its path. */
export function SongPathRow({ song }: { song: Song }) {
  return (
    <div className="flex items-center gap-3 px-3 py-2" data-song-path-row="">
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm text-cream">
          {song.title}
          <span className="text-muted"> · {song.artist}</span>
        </div>
        <div className="truncate font-mono text-[11px] text-dim" title={song.path}>
          {song.path}
        </div>
      </div>
      <span className="text-xs text-muted tabular-nums">{formatTime(song.duration)}</span>
      {song.missing ? null : (
        <IconButton label="Show in File Manager" onClick={() => void api.reveal(song.id).catch(toastError)}>
          <FolderOpen size={15} />
        </IconButton>
      )}
    </div>
  );
}
