import { X } from "../shared";
import { api } from "../shared";
import { toastError, useAppStore } from "../stores/app-store";

export function exportStatusText(done: number, total: number, current: string): string {
  const text = `Exporting ${Math.min(done + 1, total)} of ${total}`;
  return current ? `${text} · ${current}` : text;
}

export function ExportStatus() {
  const job = useAppStore((s) => s.exportJob);
  if (!job) return null;
  const percent = job.total > 0 ? Math.round((job.done / job.total) * 100) : 0;
  return (
    <div className="px-4 py-2 text-xs text-muted" role="status">
      <div className="flex items-center gap-2">
        <span className="min-w-0 flex-1 truncate">{exportStatusText(job.done, job.total, job.current)}</span>
        <button type="button" aria-label="Cancel export" title="Cancel export" className="text-dim hover:text-cream" onClick={() => void api.cancelExport().catch(toastError)}>
          <X size={13} />
        </button>
      </div>
      <div className="mt-1.5 h-1 overflow-hidden rounded-full bg-raised">
        <div className="h-full rounded-full bg-amber" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}
