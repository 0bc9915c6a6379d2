import { useCallback, useEffect, useRef, useState } from "react";
import { ListOrdered, X } from "lucide-react";
import { Button, EmptyState, PageHeader } from "../../shared";
import { usePlayerStore } from "../../player/player";
import type { MenuItem } from "../../stores/app-store";
import type { Song } from "../../api/records";
import { VirtualSongList } from "../../views/VirtualSongList";
import { fetchMissingSongs } from "../now-playing/fetch-songs";
import { queuePageLine } from "../now-playing/queue-rows";

/** Rows are asked for in aligned blocks of 200, as the Songs page asks for its pages: a fast scroll makes few requests. */
const BLOCK = 200;

/** The queue entries of the blocks that hold the rows start to end - 1. */
export function blockIds(queue: readonly number[], start: number, end: number): number[] {
  if (end <= start) return [];
  return queue.slice(Math.floor(start / BLOCK) * BLOCK, Math.min(queue.length, Math.ceil(end / BLOCK) * BLOCK));
}

/** The whole queue as a song table, asking for the songs of the rows in view. */
export function QueuePage() {
  const queue = usePlayerStore((s) => s.queue);
  const index = usePlayerStore((s) => s.index);
  const songs = usePlayerStore((s) => s.songs);
  const jump = usePlayerStore((s) => s.jump);
  const clearUpcoming = usePlayerStore((s) => s.clearUpcoming);

  const range = useRef<[number, number]>([0, 0]);
  // The page opens with the current song a third of the way down the view, the
  // songs before it above.
  const [openedAt] = useState(index);

  const getSong = useCallback((i: number): Song | undefined => songs.get(queue[i]), [songs, queue]);
  const onVisibleRange = useCallback(
    (start: number, end: number) => {
      range.current = [start, end];
      fetchMissingSongs(blockIds(queue, start, end));
    },
    [queue],
  );
  // A new order (shuffle, removal) puts other songs into the same rows.
  useEffect(() => fetchMissingSongs(blockIds(queue, range.current[0], range.current[1])), [queue]);
  const extraMenu = useCallback(
    (_song: Song, i: number): MenuItem[] =>
      i === index ? [] : [{ label: "Remove from Queue", danger: true, icon: <X size={15} />, onSelect: () => usePlayerStore.getState().removeAt(i) }],
    [index],
  );

  if (queue.length === 0) {
    return (
      <div>
        <PageHeader title="Queue" />
        <EmptyState icon={<ListOrdered size={40} />} title="The queue is empty">
          Play an album, playlist or song and it will line up here.
        </EmptyState>
      </div>
    );
  }
  return (
    <div>
      <PageHeader
        eyebrow="Playing"
        title="Queue"
        meta={queuePageLine(queue.length, index)}
        actions={
          <Button disabled={index >= queue.length - 1} onClick={clearUpcoming}>
            Clear Up Next
          </Button>
        }
      />
      <VirtualSongList count={queue.length} getSong={getSong} onPlay={jump} onVisibleRange={onVisibleRange} extraMenu={extraMenu} openAt={openedAt} />
    </div>
  );
}
