import { useDragStore } from "../stores/drag-store";

/** The pill that follows the pointer while songs are dragged. */
export function DragGhost() {
  const active = useDragStore((s) => s.active);
  const target = useDragStore((s) => s.target?.kind ?? null);
  if (!active) return null;
  return (
    <div
      className="pointer-events-none fixed z-[70] max-w-[16rem] rounded-full bg-amber px-3 py-1 text-xs font-medium text-ink shadow-lg"
      style={{ left: active.x + 14, top: active.y + 10 }}
    >
      <div className="truncate">{active.label}</div>
      {target ? <div className="text-[10px] opacity-80">{target === "playlist" ? "Add to playlist" : "Move here"}</div> : null}
    </div>
  );
}
