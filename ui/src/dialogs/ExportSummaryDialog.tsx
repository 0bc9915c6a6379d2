import { useEffect, useRef, useState } from "react";
import { CircleCheck, HardDrive, TriangleAlert } from "lucide-react";
import { api, Button } from "../shared";
import { toastError, useAppStore } from "../stores/app-store";
import { DialogButtons, DialogFrame } from "./DialogFrame";
import { folderTail, summaryLine } from "./export-summary";
import type { ExportSummary } from "./export-summary";

export interface ExportSummaryDialogProps {
  summary: ExportSummary;
  onClose: () => void;
}

/** The end of an export: what was copied, what failed, and the way to the folder and the drive. */
export function ExportSummaryDialog({ summary, onClose }: ExportSummaryDialogProps) {
  const [ejecting, setEjecting] = useState(false);
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  const failed = summary.failed ?? [];

  const eject = async () => {
    setEjecting(true);
    try {
      const name = await api.ejectExportDrive();
      useAppStore.getState().toast(`${String(name)} ejected. You can unplug it now.`);
      onClose();
    } catch (e) {
      toastError(e);
      if (shown.current) setEjecting(false);
    }
  };

  return (
    <DialogFrame title={summary.cancelled ? "Export Stopped" : "Export Finished"} onClose={onClose}>
      <p className="flex items-center gap-2 text-sm text-cream">
        {failed.length > 0 ? <TriangleAlert size={18} className="text-tape" /> : <CircleCheck size={18} className="text-amber" />}
        {summaryLine({ ...summary, failed })}
      </p>
      <p className="mt-2 truncate text-xs text-muted" title={summary.folder}>
        {folderTail(summary.folder)}
      </p>
      {failed.length > 0 && (
        <ul className="mt-3 max-h-40 overflow-y-auto rounded-lg border border-line p-2 text-xs text-muted">
          {failed.map((f, i) => (
            <li key={i} className="break-words">
              {f.file} — {f.error}
            </li>
          ))}
        </ul>
      )}
      <DialogButtons className="flex-wrap">
        <Button variant="ghost" onClick={() => void api.revealExport().catch(toastError)}>
          Show in File Manager
        </Button>
        {summary.volume && (
          <Button variant="ghost" disabled={ejecting} onClick={() => void eject()}>
            <HardDrive size={15} /> {ejecting ? "Ejecting…" : `Eject ${summary.volume}`}
          </Button>
        )}
        <Button variant="primary" autoFocus onClick={onClose}>
          Done
        </Button>
      </DialogButtons>
    </DialogFrame>
  );
}
