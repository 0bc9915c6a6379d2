import { useCallback, useEffect, useRef, useState } from "react";
import { toastError, useAppStore } from "../stores/app-store";
import { markFirstPageShown } from "./first-page";

/**
 * Fetches a view's data: when shown, when the arguments' JSON text changes
 * (clearing the old data first), when the library changes and on `reload`
 * (keeping the old data until the answer replaces it). Only the newest answer
 * is applied; a failure is an error toast and leaves the data as it was.
 * With `enabled` false nothing is asked until it turns true.
 */
export function useLibraryQuery<T, A extends unknown[]>(
  fetch: (...args: A) => Promise<T>,
  args: A,
  enabled = true,
): { data: T | undefined; reload: () => void } {
  const key = JSON.stringify(args);
  const version = useAppStore((s) => s.libraryVersion);
  const [reloads, setReloads] = useState(0);
  const [state, setState] = useState<{ key: string; data: T | undefined }>({ key, data: undefined });
  const fetchRef = useRef(fetch);
  fetchRef.current = fetch;
  const argsRef = useRef(args);
  argsRef.current = args;

  let shown = state;
  if (state.key !== key) {
    // New arguments: the old answer belongs to something else.
    shown = { key, data: undefined };
    setState(shown);
  }

  useEffect(() => {
    if (!enabled) return;
    let live = true;
    fetchRef.current(...argsRef.current).then(
      (data) => {
        if (live) {
          setState({ key, data });
          markFirstPageShown();
        }
      },
      (e) => {
        if (live) toastError(e);
      },
    );
    return () => {
      live = false;
    };
  }, [key, version, reloads, enabled]);

  const reload = useCallback(() => setReloads((n) => n + 1), []);
  return { data: shown.data, reload };
}
