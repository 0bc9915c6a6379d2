// The radio page's rules for stations: identity, the subtitle line, the tile
// colour, the quick-search words and the name of a station added by its link.
import type { Station } from "../../api";

/** Two stations are the same by uuid when both have one, otherwise by link. */
export function sameStation(a: Station, b: Station): boolean {
  if (a.uuid != null && b.uuid != null) return a.uuid === b.uuid;
  return a.url === b.url;
}

/** "India · MP3 128 kbps · film, tamil, 90s": the parts that are present. */
export function stationSubtitle(station: Station): string {
  const format = [station.codec ?? "", station.bitrate != null ? `${station.bitrate} kbps` : ""]
    .filter((p) => p !== "")
    .join(" ");
  const tags = (station.tags ?? "")
    .split(",")
    .slice(0, 3)
    .filter((t) => t !== "")
    .join(", ");
  return [station.country ?? "", format, tags].filter((p) => p !== "").join(" · ");
}

/** h = h * 31 + the first UTF-16 unit of each character, in 32 bits; |h|. */
export function stationHash(name: string): number {
  let h = 0;
  for (const ch of name) h = (Math.imul(h, 31) + ch.charCodeAt(0)) | 0;
  return Math.abs(h);
}

export const RADIO_SUGGESTIONS = [
  "tamil",
  "ilaiyaraaja",
  "carnatic",
  "devotional",
  "malayalam",
  "telugu",
  "hindi",
  "classical",
  "jazz",
  "lofi",
] as const;

/** A chip's label: the word with a capital first letter. */
export function chipLabel(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

/** The name of a station added by link: the name, else the link's host, else "Radio". */
export function linkStationName(name: string, link: string): string {
  const trimmed = name.trim();
  if (trimmed !== "") return trimmed;
  try {
    const host = new URL(link.trim()).hostname;
    if (host !== "") return host;
  } catch {
    // not a URL
  }
  return "Radio";
}

/** The record saved for a link: nothing but its name and link. */
export function linkStation(name: string, link: string): Station {
  return {
    id: 0,
    uuid: null,
    name: linkStationName(name, link),
    url: link.trim(),
    homepage: null,
    favicon: null,
    country: null,
    codec: null,
    bitrate: null,
    tags: null,
  };
}

/** The directory's web address, named under the search results. */
export const DIRECTORY_WEB_ADDRESS = "https://www.radio-browser.info";

/** The plain line shown above a failed directory search's own text. */
export function directoryFailureLine(error: string): string {
  return error.startsWith("Unexpected answer")
    ? "The station directory answered with something Orvanta couldn't read. Try again later."
    : "The station directory couldn't be reached. Check your internet connection, then try again.";
}
