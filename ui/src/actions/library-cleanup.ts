// The whole library's tag clean-up, started from Settings.
import { useAppStore } from "../stores/app-store";

/** Opens the clean-up dialog for every song of the library (no song list: the native side takes all). */
export function openLibraryCleanup(): void {
  useAppStore.getState().openDialog({ kind: "cleanup", songIds: null, title: "Whole library" });
}
