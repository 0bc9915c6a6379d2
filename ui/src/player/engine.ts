// The player engine: loads songs, follows the queue and carries out the
// player's actions. The two elements taking turns live in decks.ts, play
// counting, error skipping, saving and retry spacing in their own modules;
// radio lives in radio.ts and shares the engine's core.
import type { StoreApi } from "zustand";
import { api } from "../api";
import { convertFileSrc } from "../bridge/file-src";
import { attachPlayerElements, graphInserted, resumeContext, setFade, setOutputVolume, setTrim } from "../audio/graph";
import { systemClock } from "./clock";
import type { Clock } from "./clock";
import { createDecks } from "./decks";
import { hasSource, isAbort, isSourceFailure, makeElement } from "./elements";
import { createErrorSkipper } from "./error-skip";
import { fadeLength, levelGain } from "./levels";
import { registerMediaKeys, setSongMetadata } from "./media-session";
import { errorToast, infoToast } from "./notify";
import { persistedState, queueFrom, readStoredPlayer, settingsFrom, writeStoredPlayer } from "./persist";
import { createPlayCounter } from "./play-count";
import {
  advanceTarget,
  appendIds,
  clearUpcoming,
  insertAfterCurrent,
  nextAutoPosition,
  nextRepeat,
  prevTarget,
  removeAt,
  roundCrossfade,
  shuffleAround,
  shuffleOff,
  shuffleOn,
} from "./queue";
import { createRadio } from "./radio";
import { createRetryGate } from "./retry-gate";
import { createSaver } from "./saving";
import type { PlayOptions, PlayerActions, PlayerState, PlayerStore, Song } from "./types";

/** The player's actions as the engine carries them out; `playSongs` is the store's own. */
export type Engine = Omit<PlayerActions, "playSongs">;

const TICK_MS = 25;

/** What the engine runs on: its clock and its two audio elements. */
export interface EngineDeps {
  clock: Clock;
  elements: [HTMLAudioElement, HTMLAudioElement];
}

const pageDeps = (): EngineDeps => ({ clock: systemClock, elements: [makeElement(), makeElement()] });

export function createEngine(store: StoreApi<PlayerStore>, deps: EngineDeps = pageDeps()): Engine {
  const get = store.getState;
  const set = (patch: Partial<PlayerState>) => store.setState(patch);
  const { clock } = deps;

  const stored = readStoredPlayer();
  set(settingsFrom(stored));

  const els = deps.elements;
  attachPlayerElements(els);
  const applyVolume = () => {
    const s = get();
    setOutputVolume(els, s.muted ? 0 : s.volume);
  };
  applyVolume();
  const decks = createDecks(els, { clock, restoreVolume: applyVolume });
  const current = decks.current;

  let generation = 0;
  let pendingStart: number | null = null;
  let priming = false;
  const primeRetry = createRetryGate(clock);
  const counter = createPlayCounter((id) => {
    api.recordPlay(id).catch(() => {});
  });

  // Saving

  const save = () => writeStoredPlayer(persistedState(get(), current().currentTime));
  const { persist } = createSaver(clock, save, () => get().isPlaying);

  // Songs

  // `askedAt`: the cache's mark read before the songs were asked for, when known.
  const remember = (songs: Song[], askedAt?: number) => {
    const before = get().songs;
    const after = before.with(songs, askedAt);
    if (after !== before) set({ songs: after });
  };

  const getSong = async (id: number | undefined): Promise<Song | null> => {
    if (id === undefined) return null;
    const cached = get().songs.get(id);
    if (cached) return cached;
    try {
      const askedAt = get().songs.mark();
      const found = (await api.getSongs([id]))[0];
      if (!found) return null;
      remember([found], askedAt);
      return get().songs.get(id) ?? found;
    } catch {
      return null;
    }
  };

  // Loudness may have been measured after the song was cached.
  const rereadLoudness = (el: HTMLAudioElement, song: Song) => {
    if (get().levelling === "off") return;
    const askedAt = get().songs.mark();
    api.getSongs([song.id]).then(
      (found: Song[]) => {
        if (!found[0]) return;
        remember([found[0]], askedAt);
        const fresh = get().songs.get(song.id) ?? found[0];
        if (el === current() && get().current?.id === song.id) setTrim(el, levelGain(fresh, get().levelling));
      },
      () => {},
    );
  };

  // Switching

  const playRefused = (gen: number, el: HTMLAudioElement, title: string) => (e: unknown) => {
    if (gen === generation && !isAbort(e) && !isSourceFailure(e, el)) errorToast(`Can't play "${title}"`);
  };

  const loadIndex = async (position: number, autoplay = true, start = 0): Promise<void> => {
    decks.cancelFadeOut();
    decks.dropPrimed();
    const gen = ++generation;
    const id = get().queue[position];
    if (id === undefined) return;
    const song = await getSong(id);
    if (gen !== generation) return;
    if (!song) {
      if (position + 1 < get().queue.length) void loadIndex(position + 1, autoplay);
      return;
    }
    counter.reset();
    pendingStart = start > 0 ? start : null;
    radio.forget();
    set({
      index: position,
      current: song,
      position: start,
      duration: song.duration,
      radio: null,
      ...(autoplay ? {} : { isPlaying: false }),
    });
    const el = current();
    setFade(el, 1);
    setTrim(el, levelGain(song, get().levelling));
    el.src = convertFileSrc(song.path);
    if (autoplay) {
      resumeContext();
      el.play().catch(playRefused(gen, el, song.title));
    }
    rereadLoudness(el, song);
    setSongMetadata(song);
    persist();
  };

  // The next song is fetched and loaded ahead; while fetching it fails, the
  // tries are spaced out instead of repeating on every tick.
  const primeNext = async (position: number) => {
    const id = get().queue[position];
    if (priming || id === undefined || decks.holds(position, id)) return;
    const key = `${position}:${id}`;
    if (!primeRetry.open(key)) return;
    priming = true;
    try {
      const song = await getSong(id);
      if (!song) {
        primeRetry.failed(key);
        return;
      }
      primeRetry.succeeded(key);
      if (get().queue[position] !== song.id || decks.fadingOut()) return;
      await decks.prime(position, song, convertFileSrc(song.path), levelGain(song, get().levelling));
    } finally {
      priming = false;
    }
  };

  const switchToPrimed = (fade: number) => {
    const next = decks.switchToPrimed(fade);
    if (!next) return;
    counter.reset();
    pendingStart = null;
    set({ index: next.index, current: next.song, position: 0, duration: next.song.duration });
    rereadLoudness(current(), next.song);
    setSongMetadata(next.song);
    persist();
  };

  const tick = () => {
    const s = get();
    if (!s.isPlaying || !s.current || decks.fadingOut()) return;
    const el = current();
    const d = el.duration;
    if (!Number.isFinite(d) || d <= 0) return;
    const remaining = d - el.currentTime;
    const next = nextAutoPosition(s.index, s.queue.length, s.repeat);
    if (next === null) return;
    if (remaining < s.crossfade + 12) void primeNext(next);
    const primed = decks.readyFor(next, s.queue[next]);
    if (!primed) return;
    const settings = { crossfade: s.crossfade, crossfadeAlbums: s.crossfadeAlbums, graphInserted: graphInserted() };
    const fade = fadeLength(settings, s.current, primed.song, d);
    if (remaining <= Math.max(fade, 0.15)) switchToPrimed(fade);
  };

  // Going on

  const advance = (manual: boolean) => {
    const s = get();
    const target = advanceTarget(s.index, s.queue.length, s.repeat, manual);
    const el = current();
    if (target.kind === "restart") {
      el.currentTime = 0;
      el.play().catch(() => {});
    } else if (target.kind === "load") {
      void loadIndex(target.position);
    } else {
      decks.cancelFadeOut();
      el.pause();
      el.currentTime = 0;
      set({ isPlaying: false, position: 0 });
    }
  };

  const radio = createRadio({
    get,
    set,
    current,
    newGeneration: () => ++generation,
    generation: () => generation,
    cancelFadeOut: decks.cancelFadeOut,
    dropPrimed: decks.dropPrimed,
  });
  const skipper = createErrorSkipper(clock, () => generation, () => advance(true));

  // Element events

  const onError = (el: HTMLAudioElement) => {
    if (el !== current()) {
      decks.idleFailed(el);
      return;
    }
    const s = get();
    if (s.radio) {
      radio.elementFailed(el);
      return;
    }
    if (!s.current || !hasSource(el)) return;
    set({ isPlaying: false });
    errorToast(`Can't play "${s.current.title}" — the file may be missing or unsupported.`);
    skipper.failed();
  };

  for (const el of els) {
    const isCurrent = () => el === current();
    el.addEventListener("play", () => isCurrent() && set({ isPlaying: true }));
    el.addEventListener("pause", () => isCurrent() && set({ isPlaying: false }));
    el.addEventListener("loadedmetadata", () => {
      if (!isCurrent()) return;
      if (pendingStart !== null) {
        el.currentTime = pendingStart;
        pendingStart = null;
      }
      if (Number.isFinite(el.duration)) set({ duration: el.duration });
    });
    el.addEventListener("playing", () => {
      if (!isCurrent()) return;
      skipper.played();
      radio.started();
    });
    el.addEventListener("timeupdate", () => {
      if (!isCurrent()) return;
      set({ position: el.currentTime });
      counter.check(el, get());
    });
    el.addEventListener("ended", () => {
      if (!isCurrent()) return;
      if (get().radio) radio.retry();
      else advance(false);
    });
    el.addEventListener("error", () => onError(el));
  }

  // Actions

  const playIds = (ids: number[], start?: number | null, options?: PlayOptions) => {
    if (ids.length === 0) return;
    if (options?.known) remember(options.known);
    set({ tape: options?.tape ?? null });
    const shuffling = options?.shuffle ?? get().shuffle;
    const wanted = start ?? (shuffling ? Math.floor(Math.random() * ids.length) : 0);
    const at = Math.min(Math.max(0, Math.floor(wanted)), ids.length - 1);
    if (shuffling) {
      set({ shuffle: true, original: ids.slice(), queue: shuffleAround(ids, at), index: 0 });
      void loadIndex(0);
    } else {
      set({ original: null, queue: ids.slice(), index: at });
      void loadIndex(at);
    }
  };

  const order = () => {
    const s = get();
    return { queue: s.queue, original: s.original, index: s.index };
  };

  const toggle = () => {
    const s = get();
    if (s.radio) return radio.toggle();
    const el = current();
    if (!s.current) {
      if (s.queue.length > 0) void loadIndex(s.index);
      return;
    }
    if (el.paused) {
      if (hasSource(el)) {
        resumeContext();
        el.play().catch(() => {});
      } else {
        void loadIndex(s.index);
      }
      return;
    }
    decks.cancelFadeOut();
    el.pause();
  };

  const engine: Engine = {
    playIds,
    enqueue: (songs) => {
      if (songs.length === 0) return;
      remember(songs);
      const first = get().queue.length;
      set(appendIds(order(), songs.map((s) => s.id)));
      if (!get().current) void loadIndex(first);
      infoToast(songs.length === 1 ? `Added "${songs[0].title}" to the queue` : `Added ${songs.length} songs to the queue`);
      persist();
    },
    playNext: (songs) => {
      if (songs.length === 0) return;
      if (!get().current) {
        playIds(
          songs.map((s) => s.id),
          null,
          { known: songs },
        );
        return;
      }
      remember(songs);
      set(insertAfterCurrent(order(), songs.map((s) => s.id)));
      infoToast(songs.length === 1 ? `"${songs[0].title}" will play next` : `${songs.length} songs will play next`);
      persist();
    },
    toggle,
    next: () => {
      if (get().radio) return;
      advance(true);
    },
    prev: () => {
      const s = get();
      if (s.radio) return;
      const el = current();
      const target = prevTarget(el.currentTime || 0, s.index, s.queue.length, s.repeat);
      if (target.kind === "load") {
        void loadIndex(target.position);
        return;
      }
      decks.cancelFadeOut();
      el.currentTime = 0;
      set({ position: 0 });
    },
    seek: (seconds) => {
      const s = get();
      if (!s.current || s.radio || !Number.isFinite(seconds)) return;
      decks.cancelFadeOut();
      const el = current();
      el.currentTime = s.duration > 0 ? Math.min(Math.max(seconds, 0), s.duration) : Math.max(seconds, 0);
      set({ position: el.currentTime });
    },
    jump: (position) => {
      if (position >= 0 && position < get().queue.length) void loadIndex(position);
    },
    removeAt: (position) => {
      set(removeAt(order(), position));
      persist();
    },
    clearUpcoming: () => {
      set(clearUpcoming(order(), get().current !== null));
      persist();
    },
    setVolume: (volume) => {
      const v = Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : get().volume;
      set({ volume: v, muted: false });
      applyVolume();
      persist();
    },
    toggleMute: () => {
      set({ muted: !get().muted });
      applyVolume();
      persist();
    },
    toggleShuffle: () => {
      const s = get();
      const next = s.shuffle ? shuffleOff(order(), s.current?.id ?? null) : shuffleOn(order(), s.current !== null);
      set({ ...next, shuffle: !s.shuffle });
      persist();
    },
    cycleRepeat: () => {
      set({ repeat: nextRepeat(get().repeat) });
      persist();
    },
    setCrossfade: (seconds) => {
      set({ crossfade: roundCrossfade(seconds) });
      persist();
    },
    setCrossfadeAlbums: (on) => {
      set({ crossfadeAlbums: on });
      persist();
    },
    setLevelling: (mode) => {
      set({ levelling: mode });
      const s = get();
      if (s.current) setTrim(current(), levelGain(s.current, mode));
      const primed = decks.primed();
      if (primed) setTrim(decks.idle(), levelGain(primed.song, mode));
      if (s.current) rereadLoudness(current(), s.current);
      persist();
    },
    remember,
    patchSong: (id, patch) => {
      const s = get();
      const songs = s.songs.patched(id, patch);
      const update: Partial<PlayerState> = {};
      if (songs !== s.songs) update.songs = songs;
      if (s.current?.id === id) update.current = { ...s.current, ...patch };
      if (update.songs || update.current) set(update);
    },
    playRadio: (station) => radio.play(station),
    // Off the air, the deck holds the queue's song again (paused), so the bar, the
    // now-playing page and the queue page tell the same story.
    stopRadio: () => {
      if (!get().radio) return;
      radio.stop();
      if (get().queue.length > 0) void loadIndex(Math.min(get().index, get().queue.length - 1), false);
    },
    restore: () => {
      const saved = queueFrom(stored);
      if (!saved || get().current) return;
      set({ queue: saved.queue, original: saved.original, index: saved.index });
      void loadIndex(saved.index, false, saved.position);
    },
  };

  clock.setInterval(tick, TICK_MS);
  registerMediaKeys({
    play: () => {
      if (!get().isPlaying) toggle();
    },
    pause: () => {
      if (get().isPlaying) toggle();
    },
    next: () => engine.next(),
    prev: () => engine.prev(),
    seekTo: (t) => engine.seek(t),
  });
  return engine;
}
