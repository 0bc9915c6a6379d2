// The system's media keys and the media metadata.
import { fileSrc } from "../kit/file-src";
import type { Song, Station } from "./types";

export interface MediaKeyHandlers {
  play: () => void;
  pause: () => void;
  next: () => void;
  prev: () => void;
  seekTo: (seconds: number) => void;
}

function session(): MediaSession | null {
  return typeof navigator !== "undefined" && "mediaSession" in navigator ? navigator.mediaSession : null;
}

export function registerMediaKeys(h: MediaKeyHandlers): void {
  const ms = session();
  if (!ms) return;
  const set = (action: MediaSessionAction, handler: MediaSessionActionHandler) => {
    try {
      ms.setActionHandler(action, handler);
    } catch {
      // An action the web view does not know stays unregistered.
    }
  };
  set("play", () => h.play());
  set("pause", () => h.pause());
  set("nexttrack", () => h.next());
  set("previoustrack", () => h.prev());
  set("seekto", (d) => {
    if (typeof d.seekTime === "number") h.seekTo(d.seekTime);
  });
}

function setMetadata(init: MediaMetadataInit): void {
  const ms = session();
  if (!ms || typeof MediaMetadata === "undefined") return;
  try {
    ms.metadata = new MediaMetadata(init);
  } catch {
    // Metadata is a courtesy to the system; a refusal changes nothing here.
  }
}

export function setSongMetadata(song: Song): void {
  const art = fileSrc(song.artworkPath);
  setMetadata({
    title: song.title,
    artist: song.artist,
    album: song.album ?? "",
    artwork: art ? [{ src: art }] : [],
  });
}

export function setRadioMetadata(station: Station, title: string | null): void {
  setMetadata({
    title: title ?? station.name,
    artist: station.name,
    album: "Radio",
    artwork: station.favicon ? [{ src: station.favicon }] : [],
  });
}
