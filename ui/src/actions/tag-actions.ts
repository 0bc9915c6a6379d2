// Tag writes and their reports, the clean-up dialog and the undo of the last tag change.
import { api, countNoun } from "../shared";
import type { WriteReport } from "../api";
import { toastError, useAppStore } from "../stores/app-store";
import type { Song } from "../api/records";

/** The toasts after a tag write: how many songs changed, and the first file that failed. */
export function reportTagWrite(report: WriteReport, verb: "Saved" | "Cleaned up"): void {
  const app = useAppStore.getState();
  if (report.written > 0) app.toast(`${verb}: ${countNoun(report.written, "song")} updated. You can undo this in Settings.`);
  const first = report.failed[0];
  if (first) {
    const file = first.path.split("/").filter((p) => p !== "").pop() ?? first.path;
    app.toast(`${countNoun(report.failed.length, "file")} couldn't be changed: ${file}: ${first.error}`, "error");
  }
}

/** Opens Clean Up Tags for the songs; without songs, for the whole library. */
export function openCleanup(songs?: readonly Song[], title?: string): void {
  if (!songs) {
    useAppStore.getState().openDialog({ kind: "cleanup", songIds: null, title: title ?? "Whole library" });
    return;
  }
  if (songs.length === 0) return;
  const name = title ?? (songs.length === 1 ? songs[0].title : `${songs.length} songs`);
  useAppStore.getState().openDialog({ kind: "cleanup", songIds: songs.map((s) => s.id), title: name });
}

/**
 * Puts back the tags of the newest tag change and says how many songs it
 * restored; resolves to that number (0 when there was nothing to undo or it failed).
 */
export async function undoLastTagEdit(): Promise<number> {
  try {
    const restored = Number(await api.undoTagEdit());
    useAppStore.getState().toast(restored > 0 ? `Restored the original tags of ${countNoun(restored, "song")}` : "Nothing to undo");
    return restored;
  } catch (e) {
    toastError(e);
    return 0;
  }
}
