// Texts of the scan's events and status line.
import { countNoun } from "../shared";
import type { ScanState } from "../stores/app-store";

export interface ScanSummary {
  added: number;
  missing: number;
  total: number;
}

/** The toast after a scan, or null when nothing new and nothing missing. */
export function scanFinishedMessage({ added, missing, total }: ScanSummary): string | null {
  if (added === 0 && missing === 0) return null;
  const parts = [];
  if (added !== 0) parts.push(countNoun(added, "new song"));
  if (missing !== 0) parts.push(`${countNoun(missing, "file")} missing`);
  return `Library updated: ${parts.join(", ")} · ${countNoun(total, "song")} in total`;
}

export function scanStatusText(scan: ScanState): string {
  if (scan.phase === "discovering") return "Looking for music…";
  if (scan.phase === "finishing") return "Organising albums…";
  return `Reading ${scan.processed.toLocaleString()} of ${scan.total.toLocaleString()}`;
}

/** How full the bar is while reading, in whole percent. */
export function scanPercent(scan: ScanState): number {
  return scan.total > 0 ? Math.round((scan.processed / scan.total) * 100) : 0;
}
