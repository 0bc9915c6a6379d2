import { useCallback } from "react";
import { player } from "../player/player";
import type { Song } from "../api/records";
import { VirtualSongList } from "./VirtualSongList";
import type { VirtualSongListProps } from "./VirtualSongList";

export interface SongListProps extends Omit<VirtualSongListProps, "count" | "getSong" | "onPlay"> {
  songs: Song[];
  /** Rows in all, when the songs after `songs` are still on their way (drawn as loading). */
  count?: number;
  onPlay?: (index: number) => void;
}

/** A song table over a list held in memory; playing plays the whole list from the row. */
export function SongList({ songs, count, onPlay, ...rest }: SongListProps) {
  const getSong = useCallback((i: number) => songs[i], [songs]);
  const play = useCallback((i: number) => (onPlay ? onPlay(i) : player.playSongs(songs, i)), [onPlay, songs]);
  return <VirtualSongList count={count ?? songs.length} getSong={getSong} onPlay={play} {...rest} />;
}
