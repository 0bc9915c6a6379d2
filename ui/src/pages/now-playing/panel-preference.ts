// Which panel stands beside the cassette: the queue, the lyrics or none.
import { useStored } from "../../hooks/use-stored";
import { readStored } from "../../stores/stored";

export type NowPlayingPanel = "queue" | "lyrics" | "off";

export const PANEL_KEY = "orvan.nowPlayingPanel";
/** The older on/off lyrics preference, only read. */
export const OLD_LYRICS_KEY = "orvan.showLyrics";

export function defaultPanel(): NowPlayingPanel {
  return readStored(OLD_LYRICS_KEY, "") === "on" ? "lyrics" : "queue";
}

export function asPanel(value: string): NowPlayingPanel {
  return value === "lyrics" || value === "off" || value === "queue" ? value : "queue";
}

export function usePanelPreference(): [NowPlayingPanel, (panel: NowPlayingPanel) => void] {
  const [value, set] = useStored(PANEL_KEY, defaultPanel());
  return [asPanel(value), set];
}
