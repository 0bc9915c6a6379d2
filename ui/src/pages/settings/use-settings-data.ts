// What the Settings page asks the core: the library's counts, whether a tag edit
// can be undone, the missing songs, the duplicates and the program's version,
// with the calls that change them.
import { useCallback, useEffect, useState } from "react";
import { api } from "../../shared";
import type { LibraryStats } from "../../shared";
import type { Song } from "../../api/records";
import { useLibraryQuery } from "../../hooks/use-library-query";
import { undoLastTagEdit } from "../../actions/tag-actions";
import { toastError, useAppStore } from "../../stores/app-store";
import { purgedMessage } from "./settings-texts";

const fetchStats = (): Promise<LibraryStats> => api.stats();

/** The library's counts, asked like every library view; undefined until the first answer. */
export function useLibraryStats(): LibraryStats | undefined {
  return useLibraryQuery(fetchStats, []).data;
}

/** The program's version from its About answer; null until it comes, or when it does not. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    api.appInfo().then(
      (info: { version?: string }) => live && typeof info?.version === "string" && setVersion(info.version),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

/** Whether the last tag edit can be undone: asked when shown, when the library changes and after an undo. */
export function useTagUndo(): { canUndo: boolean; undo: () => Promise<void> } {
  const version = useAppStore((s) => s.libraryVersion);
  const [canUndo, setCanUndo] = useState(false);
  const [asks, setAsks] = useState(0);
  useEffect(() => {
    let live = true;
    api.tagUndoAvailable().then(
      (yes) => live && setCanUndo(yes === true),
      () => live && setCanUndo(false),
    );
    return () => {
      live = false;
    };
  }, [version, asks]);

  const undo = async () => {
    await undoLastTagEdit();
    setAsks((n) => n + 1);
  };
  return { canUndo, undo };
}

/** The missing songs' list, shown and hidden on demand, and removing them from the library. */
export function useMissingSongs(): { list: Song[] | null; toggleList: () => Promise<void>; purge: () => Promise<void> } {
  const [list, setList] = useState<Song[] | null>(null);
  const toggleList = async () => {
    if (list) return setList(null);
    try {
      setList(await api.missing());
    } catch (e) {
      toastError(e);
    }
  };
  const purge = async () => {
    try {
      const removed = await api.purgeMissing();
      setList(null);
      const app = useAppStore.getState();
      app.toast(purgedMessage(Number(removed) || 0));
      app.bumpLibrary();
    } catch (e) {
      toastError(e);
    }
  };
  return { list, toggleList, purge };
}

/** The groups of duplicate songs, null until asked. */
export function useDuplicates(): { groups: Song[][] | null; find: () => Promise<void> } {
  const [groups, setGroups] = useState<Song[][] | null>(null);
  const find = useCallback(async () => {
    try {
      setGroups(await api.duplicates());
    } catch (e) {
      toastError(e);
    }
  }, []);
  return { groups, find };
}
