import { useEffect, useRef, useState } from "react";
import type { Station } from "../../api";
import { DialogButtons, DialogFrame } from "../../dialogs/DialogFrame";
import { api, Button } from "../../shared";
import { toastError } from "../../stores/app-store";
import { linkStation } from "./stations";

export interface AddStationDialogProps {
  onAdded: (station: Station) => void;
  onClose: () => void;
}

const FIELD =
  "mt-1 h-10 w-full rounded-lg border border-line bg-raised px-3 text-sm text-cream outline-none focus:border-amber";

/** Saves a station by its stream link; the caller plays the saved station. */
export function AddStationDialog({ onAdded, onClose }: AddStationDialogProps) {
  const [link, setLink] = useState("");
  const [name, setName] = useState("");
  const [saving, setSaving] = useState(false);
  const linkField = useRef<HTMLInputElement>(null);
  useEffect(() => linkField.current?.focus(), []);

  const submit = async () => {
    if (saving || link.trim() === "") return;
    setSaving(true);
    try {
      const saved = await api.radioSave(linkStation(name, link));
      onClose();
      onAdded(saved);
    } catch (e) {
      toastError(e);
      setSaving(false);
    }
  };

  return (
    <DialogFrame title="Add a Station by Link" onClose={onClose}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <label className="block text-sm text-muted">
          Stream link (MP3, AAC or Ogg; .pls and .m3u links work too)
          <input
            ref={linkField}
            required
            value={link}
            onChange={(e) => setLink(e.target.value)}
            placeholder="https://…"
            className={FIELD}
          />
        </label>
        <label className="mt-4 block text-sm text-muted">
          Name
          <input value={name} onChange={(e) => setName(e.target.value)} placeholder="My favourite station" className={FIELD} />
        </label>
        <DialogButtons>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" type="submit" disabled={saving || link.trim() === ""}>
            Add Station
          </Button>
        </DialogButtons>
      </form>
    </DialogFrame>
  );
}
