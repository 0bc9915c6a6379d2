import { useEffect, useLayoutEffect, useState } from "react";
import { api } from "../shared";
import { DialogHost } from "../dialogs/DialogHost";
import { DragGhost } from "../drag/DragGhost";
import { MenuHost } from "../menus/MenuHost";
import { PlayerBar } from "./PlayerBar";
import { startPlayerStatePublisher } from "../player/publisher";
import { toastError, useAppStore } from "../stores/app-store";
import { LIBRARY_ROUTES } from "../stores/route";
import type { Route } from "../stores/route";
import { BlankTape } from "./BlankTape";
import { DropOverlay } from "./DropOverlay";
import { afterFirstPage } from "../hooks/first-page";
import { addFolders, startWithDroppedFolders } from "../actions/folder-actions";
import { subscribeNativeEvents } from "./native-events";
import { player } from "../player/player";
import { RouteView } from "./RouteView";
import { ScrollContext } from "../hooks/scroll-context";
import { installShortcuts } from "./shortcuts";
import { Sidebar } from "./Sidebar";
import { ToastHost } from "./ToastHost";
import { TopBar } from "./TopBar";
import { WelcomeScreen } from "./WelcomeScreen";

/**
 * Back to the top on a route change. It stands before the page so that its
 * layout effect runs before the page's own, which may open the page further
 * down.
 */
function ScrollReset({ route, scroller }: { route: Route; scroller: HTMLElement }) {
  useLayoutEffect(() => {
    scroller.scrollTo({ top: 0 });
  }, [route, scroller]);
  return null;
}

/**
 * The route's page. The route is read here, not by the layout, so that a change
 * of page does not draw the sidebar and the bars again.
 */
function CurrentPage({ scroller }: { scroller: HTMLElement }) {
  const route = useAppStore((s) => s.route);
  const hasFolder = useAppStore((s) => Boolean(s.settings?.musicFolder));
  return (
    <>
      <ScrollReset route={route} scroller={scroller} />
      {!hasFolder && LIBRARY_ROUTES.has(route.name) ? <BlankTape /> : <RouteView key={JSON.stringify(route)} route={route} />}
    </>
  );
}

function MainLayout() {
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  return (
    <div className="flex h-full flex-col">
      <div className="flex min-h-0 flex-1">
        <Sidebar />
        <main className="flex min-w-0 flex-1 flex-col">
          <TopBar />
          <div ref={setScroller} className="min-h-0 flex-1 overflow-y-auto" data-scroll-area="">
            <ScrollContext.Provider value={scroller}>
              {scroller ? <CurrentPage scroller={scroller} /> : null}
            </ScrollContext.Provider>
          </div>
        </main>
      </div>
      <PlayerBar />
    </div>
  );
}

/** The main window's page. */
export default function App() {
  const settings = useAppStore((s) => s.settings);
  const welcomeSkipped = useAppStore((s) => s.welcomeSkipped);

  useEffect(() => {
    const stopEvents = subscribeNativeEvents();
    const stopShortcuts = installShortcuts();
    const stopPublisher = startPlayerStatePublisher();
    let live = true;
    let cancelPlaylists = () => {};
    api.getSettings().then(
      (s) => {
        if (!live) return;
        const app = useAppStore.getState();
        app.setSettings(s);
        if (s.scanning) app.setScan({ phase: "discovering", processed: 0, total: 0 });
        // The sidebar's playlists after the first page's data.
        cancelPlaylists = afterFirstPage(() => void useAppStore.getState().refreshPlaylists());
        if (s.musicFolder) player.restore();
      },
      (e) => {
        if (live) toastError(e);
      },
    );
    return () => {
      live = false;
      cancelPlaylists();
      stopEvents();
      stopShortcuts();
      stopPublisher();
    };
  }, []);

  const hasFolder = Boolean(settings?.musicFolder);
  return (
    <div className="h-full w-full bg-ink" data-window="main">
      {settings === null ? (
        <div className="h-full w-full" data-drag-region="" />
      ) : hasFolder || welcomeSkipped ? (
        <MainLayout />
      ) : (
        <WelcomeScreen />
      )}
      {settings !== null ? (
        <DropOverlay
          label={hasFolder ? "Drop folders to add them to your library" : "Drop your music folder to start"}
          onDropPaths={hasFolder ? addFolders : startWithDroppedFolders}
        />
      ) : null}
      <ToastHost />
      <DragGhost />
      <MenuHost />
      <DialogHost />
    </div>
  );
}
