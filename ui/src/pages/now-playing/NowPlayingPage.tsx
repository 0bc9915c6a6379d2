import { usePlayerStore } from "../../player/player";
import { RadioDeck } from "./RadioDeck";
import { SongDeck } from "./SongDeck";

/** The cassette view of what plays: the radio deck while a station plays, else the song deck. */
export function NowPlayingPage() {
  const radio = usePlayerStore((s) => s.radio);
  return radio ? <RadioDeck radio={radio} /> : <SongDeck />;
}
