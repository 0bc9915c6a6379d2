import { RotateCcwClock } from "lucide-react";
import { api, EmptyState, PageHeader, countNoun } from "../shared";
import { useCurrentSongId } from "../player/player";
import { useLibraryQuery } from "../hooks/use-library-query";
import { useReloadOn } from "../hooks/use-reload-on";
import type { Song } from "../api/records";
import { PlayShuffleButtons } from "../views/PlayShuffleButtons";
import { SongList } from "../views/SongList";

const fetchRecent = (limit: number): Promise<Song[]> => api.recent(limit);

export function RecentPage() {
  const current = useCurrentSongId();
  const { data, reload } = useLibraryQuery(fetchRecent, [200]);
  useReloadOn(current, reload);
  if (!data) return null;
  return (
    <div>
      <PageHeader
        eyebrow="Library"
        title="Recently Played"
        meta={countNoun(data.length, "song")}
        actions={<PlayShuffleButtons songs={data} name="Recently Played" />}
      />
      {data.length === 0 ? (
        <EmptyState icon={<RotateCcwClock size={40} />} title="Nothing played yet">
          Songs you listen to will show up here.
        </EmptyState>
      ) : (
        <SongList songs={data} />
      )}
    </div>
  );
}
