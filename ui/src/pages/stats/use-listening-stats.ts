// The listening statistics of one period, as the Stats page shows them.
import { useEffect, useRef, useState } from "react";
import { api } from "../../shared";
import type { ListeningStats } from "../../shared";
import { toastError, useAppStore } from "../../stores/app-store";
import type { StatsPeriod } from "./stats-math";

/** The stats of the chosen period, fetched again when it or the library changes; older answers are dropped. */
export function useListeningStats(period: StatsPeriod): { stats: ListeningStats | null; stale: boolean } {
  const version = useAppStore((s) => s.libraryVersion);
  const [state, setState] = useState<{ stats: ListeningStats | null; asked: number; answered: number }>({ stats: null, asked: 0, answered: 0 });
  const latest = useRef(0);
  useEffect(() => {
    const ask = ++latest.current;
    setState((s) => ({ ...s, asked: ask }));
    api.listeningStats(period).then(
      (stats: ListeningStats) => {
        if (ask === latest.current) setState({ stats, asked: ask, answered: ask });
      },
      (e) => {
        if (ask === latest.current) {
          toastError(e);
          setState((s) => ({ ...s, answered: ask }));
        }
      },
    );
  }, [period, version]);
  return { stats: state.stats, stale: state.asked !== state.answered };
}
