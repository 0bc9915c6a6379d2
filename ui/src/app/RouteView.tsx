import { AlbumPage } from "../pages/AlbumPage";
import { AlbumsPage } from "../pages/AlbumsPage";
import { ArtistPage } from "../pages/ArtistPage";
import { ArtistsPage } from "../pages/ArtistsPage";
import { FavouritesPage } from "../pages/FavouritesPage";
import { FolderPage } from "../pages/folders/FolderPage";
import { NowPlayingPage } from "../pages/now-playing/NowPlayingPage";
import { QueuePage } from "../pages/queue/QueuePage";
import { SoundPage } from "../pages/sound/SoundPage";
import { SearchPage } from "../pages/search/SearchPage";
import { SettingsPage } from "../pages/settings/SettingsPage";
import { StatsPage } from "../pages/stats/StatsPage";
import { PlaylistView } from "../pages/playlist/PlaylistView";
import { RadioPage } from "../pages/radio/RadioPage";
import { RecentPage } from "../pages/RecentPage";
import { SongsPage } from "../pages/SongsPage";
import type { Route } from "../stores/route";

/** The page of a route. */
export function RouteView({ route }: { route: Route }) {
  switch (route.name) {
    case "albums":
      return <AlbumsPage />;
    case "album":
      return <AlbumPage id={route.id!} />;
    case "songs":
      return <SongsPage />;
    case "artists":
      return <ArtistsPage kind="artists" />;
    case "artist":
      return <ArtistPage kind="artists" id={route.id!} />;
    case "composers":
      return <ArtistsPage kind="composers" />;
    case "composer":
      return <ArtistPage kind="composers" id={route.id!} />;
    case "favorites":
      return <FavouritesPage />;
    case "recent":
      return <RecentPage />;
    case "playlist":
      return <PlaylistView id={route.id!} />;
    case "queue":
      return <QueuePage />;
    case "search":
      return <SearchPage />;
    case "nowPlaying":
      return <NowPlayingPage />;
    case "folder":
      return <FolderPage path={route.path ?? null} />;
    case "equalizer":
      return <SoundPage />;
    case "stats":
      return <StatsPage />;
    case "radio":
      return <RadioPage />;
    case "settings":
      return <SettingsPage />;
  }
}
