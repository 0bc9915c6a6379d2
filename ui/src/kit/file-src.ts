import { convertFileSrc } from "../bridge/file-src";

/** The file-serving URL of a path, or undefined for no path. */
export function fileSrc(path?: string | null): string | undefined {
  return path ? convertFileSrc(path) : undefined;
}
