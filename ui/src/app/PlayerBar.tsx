import { BarButtons } from "./bar/BarButtons";
import { NowPlayingInfo } from "./bar/NowPlayingInfo";
import { Transport } from "./bar/Transport";

/** The main window's footer: what plays, the transport and the page buttons. */
export function PlayerBar() {
  return (
    <footer className="grid h-[88px] shrink-0 grid-cols-[1fr_1.4fr_1fr] items-center gap-4 border-t border-line bg-panel px-4">
      <div className="min-w-0">
        <NowPlayingInfo />
      </div>
      <Transport />
      <BarButtons />
    </footer>
  );
}
