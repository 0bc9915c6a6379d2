import { usePlayerStore } from "./store";

/** The main window's footer: what plays, the transport and the page buttons. */
export function PlayerBar() {
  const title = usePlayerStore((s) => s.current?.title ?? null);
  return (
    <footer className="grid h-[88px] shrink-0 grid-cols-[1fr_1.4fr_1fr] items-center border-t border-line bg-panel px-4">
      <div className="truncate text-sm text-cream">{title ?? "Nothing playing"}</div>
      <div />
      <div />
    </footer>
  );
}
