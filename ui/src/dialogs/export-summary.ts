// What the export summary says.
import { countNoun } from "../kit";

/** The export-finished payload. */
export interface ExportSummary {
  copied: number;
  skipped: number;
  failed: { file: string; error: string }[];
  cancelled: boolean;
  folder: string;
  volume: string | null;
}

/** "10 songs copied · 2 already there · 1 failed". */
export function summaryLine(s: ExportSummary): string {
  const parts = [`${countNoun(s.copied, "song")} copied`];
  if (s.skipped > 0) parts.push(`${s.skipped.toLocaleString()} already there`);
  if (s.failed.length > 0) parts.push(`${s.failed.length.toLocaleString()} failed`);
  return parts.join(" · ");
}

/** The last two components of a folder path joined by " › ". */
export function folderTail(path: string): string {
  return path.split("/").filter((p) => p !== "").slice(-2).join(" › ");
}
