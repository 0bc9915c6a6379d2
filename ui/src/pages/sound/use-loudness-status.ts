import { useEffect, useState } from "react";
import { api, listen } from "../../shared";
import type { UnlistenFn } from "../../shared";
import type { LoudnessStatus } from "../../shared";
export type { LoudnessStatus };

/** The loudness measurement's status: asked when shown and again on each of its events. */
export function useLoudnessStatus(): LoudnessStatus | null {
  const [status, setStatus] = useState<LoudnessStatus | null>(null);
  useEffect(() => {
    let live = true;
    const ask = () =>
      api.loudnessStatus().then(
        (s: LoudnessStatus) => {
          if (live && s && typeof s.measured === "number" && typeof s.total === "number") setStatus(s);
        },
        () => {},
      );
    void ask();
    const unlisteners: UnlistenFn[] = [];
    for (const event of ["loudness-progress", "loudness-finished"]) {
      listen(event, () => void ask()).then(
        (unlisten) => (live ? unlisteners.push(unlisten) : unlisten()),
        () => {},
      );
    }
    return () => {
      live = false;
      for (const unlisten of unlisteners.splice(0)) unlisten();
    };
  }, []);
  return status;
}
