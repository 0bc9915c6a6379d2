import { useAppStore } from "../stores/app-store";
import { ConfirmDialog } from "./ConfirmDialog";
import { PromptDialog } from "./PromptDialog";
import { SmartPlaylistDialog } from "../pages/playlist/SmartPlaylistDialog";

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
    default:
      // The tag, clean-up and export-summary dialogs plug in here.
      return null;
  }
}
