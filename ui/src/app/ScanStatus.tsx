import { cx } from "../shared";
import { useAppStore } from "../stores/app-store";
import { scanPercent, scanStatusText } from "./scan-messages";

export function ScanStatus() {
  const scan = useAppStore((s) => s.scan);
  if (!scan) return null;
  const reading = scan.phase === "reading";
  return (
    <div className="px-4 py-2 text-xs text-muted" role="status" data-scan-status="">
      <div className="truncate">{scanStatusText(scan)}</div>
      <div className="mt-1.5 h-1 overflow-hidden rounded-full bg-raised">
        <div className={cx("h-full rounded-full bg-amber", !reading && "animate-pulse")} style={{ width: reading ? `${scanPercent(scan)}%` : "100%" }} />
      </div>
    </div>
  );
}
