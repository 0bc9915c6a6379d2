import { useEffect, useRef } from "react";

/** Calls `reload` whenever `value` changes after the first render (the old data stays until the answer). */
export function useReloadOn(value: unknown, reload: () => void): void {
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    reload();
  }, [value, reload]);
}
