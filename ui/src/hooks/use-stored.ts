import { useCallback, useState } from "react";
import { readStored, writeStored } from "../stores/stored";

/** A text preference in local storage: read when first shown, written on every change. */
export function useStored(key: string, fallback: string): [string, (value: string) => void] {
  const [value, setValue] = useState(() => readStored(key, fallback));
  const set = useCallback(
    (next: string) => {
      setValue(next);
      writeStored(key, next);
    },
    [key],
  );
  return [value, set];
}
