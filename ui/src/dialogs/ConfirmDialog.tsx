import { Button } from "../shared";
import { DialogButtons, DialogFrame } from "./DialogFrame";

export interface ConfirmDialogProps {
  title: string;
  message: string;
  confirm: string;
  onConfirm: () => void;
  onClose: () => void;
}

/** A question with Cancel and a danger-styled confirm button, focused when shown. */
export function ConfirmDialog({ title, message, confirm, onConfirm, onClose }: ConfirmDialogProps) {
  return (
    <DialogFrame title={title} onClose={onClose}>
      <p className="text-sm text-muted">{message}</p>
      <DialogButtons>
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button
          autoFocus
          variant="danger"
          onClick={() => {
            onConfirm();
            onClose();
          }}
        >
          {confirm}
        </Button>
      </DialogButtons>
    </DialogFrame>
  );
}
