import { Heart } from "lucide-react";
import { api, EmptyState, PageHeader, countNoun } from "../shared";
import { useLibraryQuery } from "../hooks/use-library-query";
import { useReloadOn } from "../hooks/use-reload-on";
import { useAppStore } from "../stores/app-store";
import type { Song } from "../api/records";
import { PlayShuffleButtons } from "../views/PlayShuffleButtons";
import { SongList } from "../views/SongList";

const fetchFavourites = (): Promise<Song[]> => api.favorites();

export function FavouritesPage() {
  const favs = useAppStore((s) => s.favs);
  const { data, reload } = useLibraryQuery(fetchFavourites, []);
  useReloadOn(favs, reload);
  if (!data) return null;
  return (
    <div>
      <PageHeader eyebrow="Library" title="Favourites" meta={countNoun(data.length, "song")} actions={<PlayShuffleButtons songs={data} name="Favourites" />} />
      {data.length === 0 ? (
        <EmptyState icon={<Heart size={40} />} title="No favourites yet">
          Tap the heart on any song to keep it here.
        </EmptyState>
      ) : (
        <SongList songs={data} />
      )}
    </div>
  );
}
