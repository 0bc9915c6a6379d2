import { Shuffle } from "lucide-react";
import { Button, Play } from "../shared";
import { player } from "../player/player";
import type { Song } from "../api/records";
import { CopyExportButtons } from "./CopyExportButtons";

export function PlayShuffleButtons({ songs, name }: { songs: Song[]; name: string }) {
  const none = songs.length === 0;
  return (
    <>
      <Button variant="primary" disabled={none} onClick={() => player.playSongs(songs, 0)}>
        <Play size={15} className="fill-current" /> Play
      </Button>
      <Button disabled={none} onClick={() => player.playSongs(songs, undefined, { shuffle: true })}>
        <Shuffle size={15} /> Shuffle
      </Button>
      <CopyExportButtons songs={songs} name={name} />
    </>
  );
}
