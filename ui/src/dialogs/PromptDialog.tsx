import { useEffect, useRef, useState } from "react";
import { Button } from "../shared";
import { DialogButtons, DialogFrame } from "./DialogFrame";

export interface PromptDialogProps {
  title: string;
  initial: string;
  confirm: string;
  onSubmit: (text: string) => void;
  onClose: () => void;
}

/** Asks for one line of text (a name); Enter or the confirm button submits the trimmed text. */
export function PromptDialog({ title, initial, confirm, onSubmit, onClose }: PromptDialogProps) {
  const [text, setText] = useState(initial);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  const trimmed = text.trim();
  const submit = () => {
    if (trimmed === "") return;
    onSubmit(trimmed);
    onClose();
  };

  return (
    <DialogFrame title={title} onClose={onClose}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
      >
        <input
          ref={input}
          value={text}
          onChange={(e) => setText(e.target.value)}
          placeholder="Name"
          className="h-10 w-full rounded-lg border border-line bg-raised px-3 text-sm text-cream outline-none focus:border-amber"
        />
        <DialogButtons>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" type="submit" disabled={trimmed === ""}>
            {confirm}
          </Button>
        </DialogButtons>
      </form>
    </DialogFrame>
  );
}
