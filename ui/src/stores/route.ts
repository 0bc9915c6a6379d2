// Routes of the main window and the history the Back button walks.

export type RouteName =
  | "albums"
  | "album"
  | "songs"
  | "artists"
  | "artist"
  | "composers"
  | "composer"
  | "playlist"
  | "favorites"
  | "recent"
  | "queue"
  | "search"
  | "nowPlaying"
  | "folder"
  | "equalizer"
  | "stats"
  | "radio"
  | "settings";

export interface Route {
  name: RouteName;
  id?: number;
  path?: string | null;
}

/** Routes that show the blank tape while no music folder is set. */
export const LIBRARY_ROUTES: ReadonlySet<RouteName> = new Set<RouteName>([
  "albums",
  "album",
  "songs",
  "artists",
  "artist",
  "composers",
  "composer",
  "favorites",
  "recent",
  "folder",
]);

export const HISTORY_LIMIT = 50;

export interface Navigation {
  route: Route;
  history: Route[];
}

export function sameRoute(a: Route, b: Route): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** Going to a route: the current one joins the history (the last 50 stay). */
export function pushRoute(nav: Navigation, next: Route): Navigation {
  if (sameRoute(nav.route, next)) return nav;
  const history = [...nav.history, nav.route];
  return { route: next, history: history.slice(-HISTORY_LIMIT) };
}

/** Back: the last history entry becomes the route; nothing without history. */
export function popRoute(nav: Navigation): Navigation {
  if (nav.history.length === 0) return nav;
  return { route: nav.history[nav.history.length - 1], history: nav.history.slice(0, -1) };
}
