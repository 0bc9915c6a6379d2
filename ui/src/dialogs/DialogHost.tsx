import { useAppStore } from "../stores/app-store";
import { CleanupDialog } from "./CleanupDialog";
import { ConfirmDialog } from "./ConfirmDialog";
import { EditInfoDialog } from "./EditInfoDialog";
import { ExportSummaryDialog } from "./ExportSummaryDialog";
import type { ExportSummary } from "./export-summary";
import { PromptDialog } from "./PromptDialog";
import { SmartPlaylistDialog } from "./SmartPlaylistDialog";

/** Shows the store's open dialog. */
export function DialogHost() {
  const dialog = useAppStore((s) => s.dialog);
  const close = useAppStore((s) => s.closeDialog);
  if (!dialog) return null;
  switch (dialog.kind) {
    case "prompt":
      return <PromptDialog {...dialog} onClose={close} />;
    case "confirm":
      return <ConfirmDialog {...dialog} onClose={close} />;
    case "smart":
      return <SmartPlaylistDialog playlist={dialog.playlist} onClose={close} />;
    case "tags":
      return <EditInfoDialog key={dialog.songIds.join(",")} songIds={dialog.songIds} title={dialog.title} onClose={close} />;
    case "cleanup":
      return <CleanupDialog songIds={dialog.songIds} title={dialog.title} onClose={close} />;
    case "exportDone":
      return <ExportSummaryDialog summary={dialog.summary as ExportSummary} onClose={close} />;
    default:
      return null;
  }
}
