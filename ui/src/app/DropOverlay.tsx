import { useEffect, useRef, useState } from "react";
import { FolderPlus } from "lucide-react";
import { listen } from "../shared";
import type { UnlistenFn } from "../shared";

export interface DropOverlayProps {
  label: string;
  onDropPaths: (paths: string[]) => void;
}

// The shell's file-drop events of this window.
const ENTER = "orvanta://drop-enter";
const OVER = "orvanta://drop-over";
const DROP = "orvanta://drop";
const LEAVE = "orvanta://drop-leave";

/** Shows where dropped folders go while files are dragged over the window. */
export function DropOverlay({ label, onDropPaths }: DropOverlayProps) {
  const [shown, setShown] = useState(false);
  const onDrop = useRef(onDropPaths);
  onDrop.current = onDropPaths;

  useEffect(() => {
    let closed = false;
    const unlisteners: UnlistenFn[] = [];
    const on = (event: string, handler: (payload: { paths?: unknown } | null) => void) =>
      listen<{ paths?: unknown } | null>(event, (e) => handler(e.payload)).then(
        (unlisten) => (closed ? unlisten() : unlisteners.push(unlisten)),
        () => {},
      );
    on(ENTER, () => setShown(true));
    on(OVER, () => setShown(true));
    on(LEAVE, () => setShown(false));
    on(DROP, (payload) => {
      setShown(false);
      const paths = Array.isArray(payload?.paths) ? payload.paths.filter((p): p is string => typeof p === "string") : [];
      if (paths.length > 0) onDrop.current(paths);
    });
    return () => {
      closed = true;
      for (const unlisten of unlisteners.splice(0)) unlisten();
    };
  }, []);

  if (!shown) return null;
  return (
    <div className="pointer-events-none fixed inset-0 z-[90] flex items-center justify-center bg-ink/70 p-6">
      <div className="flex h-full w-full flex-col items-center justify-center rounded-3xl border-2 border-dashed border-amber text-center">
        <FolderPlus size={48} className="text-amber" />
        <div className="mt-4 font-display text-2xl font-bold">{label}</div>
        <div className="mt-2 text-sm text-muted">Files stay where they are. Nothing is copied or moved.</div>
      </div>
    </div>
  );
}
