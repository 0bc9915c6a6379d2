import { useAppStore } from "../stores/app-store";
import { ConfirmDialog } from "./ConfirmDialog";
import { PromptDialog } from "./PromptDialog";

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
    default:
      // The smart-playlist, tag, clean-up and export-summary dialogs plug in here.
      return null;
  }
}
