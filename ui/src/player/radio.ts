// Internet radio through the local stream relay: tuning, one automatic
// reconnect, failures and stream titles.
import { api } from "../api";
import { listen } from "../bridge/events";
import { resumeContext, setFade, setTrim } from "../audio/graph";
import { errorText } from "../stores/toasts";
import { isAbort, release } from "./elements";
import type { EngineCore } from "./engine-core";
import { setRadioMetadata } from "./media-session";
import { errorToast } from "./notify";
import type { Station } from "./types";

export interface Radio {
  play: (station: Station) => void;
  stop: () => void;
  toggle: () => void;
  retry: () => void;
  /** The current element played; one more reconnect is allowed. */
  started: () => void;
  elementFailed: (el: HTMLAudioElement) => void;
  /** A song was loaded: the relay connection is forgotten. */
  forget: () => void;
}

export function createRadio(core: EngineCore): Radio {
  const { get, set } = core;
  let key: string | null = null;
  let retried = false;
  let relayUrl: string | null = null;

  // Stream titles are listened for from the first tuning on, so a page that
  // never plays radio keeps no subscription.
  let titles: Promise<unknown> | null = null;
  const listenForTitles = () =>
    (titles ??= listen<{ key?: unknown; title?: unknown }>("radio-title", (event) => {
      const r = get().radio;
      const p = event.payload;
      if (!r || !p || p.key !== key || key === null) return;
      const title = typeof p.title === "string" ? p.title : null;
      set({ radio: { ...r, title } });
      setRadioMetadata(r.station, title);
    }).catch(() => {}));

  const failed = (message?: string) => {
    const r = get().radio;
    if (!r) return;
    release(core.current());
    set({ radio: { ...r, status: "error" }, isPlaying: false });
    errorToast(
      message === undefined
        ? `Can't play ${r.station.name} — the station may be offline.`
        : `Can't play ${r.station.name} — ${message}`,
    );
  };

  const tune = (station: Station) => {
    core.cancelFadeOut();
    core.dropPrimed();
    const gen = core.newGeneration();
    const k = `radio-${Date.now()}`;
    key = k;
    relayUrl = null;
    const before = get().radio;
    const title = before && before.station.url === station.url ? before.title : null;
    core.current().pause();
    set({ radio: { station, title, status: "connecting" }, current: null, position: 0, duration: 0 });
    setRadioMetadata(station, title);
    listenForTitles()
      .then(() => api.radioStreamUrl(k, station.url))
      .then(
        (url) => {
          if (gen !== core.generation()) return;
          const el = core.current();
          setFade(el, 1);
          setTrim(el, 1);
          el.src = url;
          relayUrl = el.src;
          resumeContext();
          el.play().catch((e) => {
            if (gen === core.generation() && !isAbort(e)) retry();
          });
        },
        (e) => {
          if (gen === core.generation()) failed(errorText(e));
        },
      );
  };

  const retry = () => {
    relayUrl = null;
    const r = get().radio;
    if (!r || r.status === "error") return;
    if (retried) {
      failed();
      return;
    }
    retried = true;
    tune(r.station);
  };

  return {
    play: (station) => {
      retried = false;
      tune(station);
    },
    stop: () => {
      if (!get().radio) return;
      core.newGeneration();
      key = null;
      release(core.current());
      set({ radio: null, isPlaying: false, position: 0 });
    },
    toggle: () => {
      const r = get().radio;
      if (!r) return;
      const el = core.current();
      if (el.paused || r.status === "error") {
        retried = false;
        tune(r.station);
      } else {
        release(el);
        set({ isPlaying: false });
      }
    },
    retry,
    started: () => {
      const r = get().radio;
      if (!r) return;
      retried = false;
      if (r.status !== "playing") set({ radio: { ...r, status: "playing" } });
    },
    elementFailed: (el) => {
      if (relayUrl !== null && el.src === relayUrl) {
        relayUrl = null;
        retry();
      }
    },
    forget: () => {
      key = null;
    },
  };
}
