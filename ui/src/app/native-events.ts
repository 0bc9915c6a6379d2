// The native side's library, scan and export events, subscribed while App is shown.
import { listen } from "../shared";
import type { UnlistenFn } from "../shared";
import { useAppStore } from "../stores/app-store";
import type { ExportJob, ScanState } from "../stores/app-store";
import { scanFinishedMessage } from "./scan-messages";
import type { ScanSummary } from "./scan-messages";

/** While a scan reads files, the library refreshes at most this often. */
export const SCAN_REFRESH_MS = 4000;

export function subscribeNativeEvents(now: () => number = () => Date.now()): () => void {
  const app = useAppStore.getState;
  let lastRefresh: number | null = null;
  let closed = false;
  const unlisteners: UnlistenFn[] = [];

  const on = <T>(event: string, handler: (payload: T) => void) => {
    listen<T>(event, (e) => handler(e.payload)).then(
      (unlisten) => (closed ? unlisten() : unlisteners.push(unlisten)),
      () => {},
    );
  };

  on<ScanState>("scan-progress", (scan) => {
    app().setScan(scan);
    if (scan.phase === "reading" && (lastRefresh === null || now() - lastRefresh > SCAN_REFRESH_MS)) {
      lastRefresh = now();
      app().bumpLibrary();
    }
  });
  on<ScanSummary>("scan-finished", (summary) => {
    app().setScan(null);
    const text = scanFinishedMessage(summary);
    if (text) app().toast(text, "info");
  });
  on<string>("scan-error", (message) => {
    app().setScan(null);
    app().toast(String(message), "error");
  });
  on("library-changed", () => app().bumpLibrary());
  on<Omit<ExportJob, "name">>("export-progress", ({ done, total, current }) => {
    app().setExportJob({ done, total, current: current ?? "", name: app().exportJob?.name ?? "" });
  });
  on<unknown>("export-finished", (summary) => {
    app().setExportJob(null);
    app().openDialog({ kind: "exportDone", summary });
  });
  on<string>("export-error", (message) => {
    app().setExportJob(null);
    app().toast(String(message), "error");
  });

  return () => {
    closed = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}
