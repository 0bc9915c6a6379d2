import { useEffect, useState } from "react";

/** False until the component has been shown for `ms` milliseconds. */
export function useShownFor(ms: number): boolean {
  const [shown, setShown] = useState(ms <= 0);
  useEffect(() => {
    if (shown) return;
    const timer = setTimeout(() => setShown(true), ms);
    return () => clearTimeout(timer);
  }, [ms, shown]);
  return shown;
}
