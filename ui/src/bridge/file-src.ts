/**
 * The URL under which the shell's file-serving protocol serves a file:
 * "/asset/" followed by the percent-encoded absolute path.
 */
export function convertFileSrc(path: string, protocol = "asset"): string {
  return `/${protocol}/${encodeURIComponent(path)}`;
}
