// The two audio elements taking turns. The current one plays; the idle one is
// loaded with the next song ahead of time (primed), so that the change is
// gapless, or overlaps the end of the current song for a crossfade.
import { fadeCurve, resumeContext, setFade, setTrim } from "../audio/graph";
import type { Clock, TimerHandle } from "./clock";
import { HAVE_CURRENT_DATA, hasSource, release } from "./elements";
import type { Song } from "./types";

export interface Primed {
  index: number;
  song: Song;
  /** Warmed up and ready to take over. */
  primed: boolean;
}

export interface Decks {
  current: () => HTMLAudioElement;
  idle: () => HTMLAudioElement;
  /** The element still fading out after a switch, until it is released. */
  fadingOut: () => HTMLAudioElement | null;
  primed: () => Primed | null;
  /** Whether the idle element holds, or is loading, this song at this queue position. */
  holds: (index: number, songId: number | undefined) => boolean;
  /** The primed song for this position when it can take over now. */
  readyFor: (index: number, songId: number | undefined) => Primed | null;
  /** Loads the song on the idle element and warms it up. */
  prime: (index: number, song: Song, src: string, trim: number) => Promise<void>;
  /** Makes the primed element the current one, fading over `fade` seconds (0: a gapless change). */
  switchToPrimed: (fade: number) => Primed | null;
  cancelFadeOut: () => void;
  dropPrimed: () => void;
  /** An element that is not the current one failed to load. */
  idleFailed: (el: HTMLAudioElement) => void;
}

export interface DeckOptions {
  clock: Clock;
  /** Puts the output volume back on the elements after a silent warm-up. */
  restoreVolume: () => void;
}

export function createDecks(els: readonly [HTMLAudioElement, HTMLAudioElement], options: DeckOptions): Decks {
  const { clock } = options;
  let cur = 0;
  let primed: Primed | null = null;
  let fadingOut: HTMLAudioElement | null = null;
  let releaseTimer: TimerHandle | null = null;
  const current = () => els[cur];
  const idle = () => els[1 - cur];

  const cancelFadeOut = () => {
    if (releaseTimer !== null) clock.clearTimeout(releaseTimer);
    releaseTimer = null;
    if (fadingOut) {
      release(fadingOut);
      setFade(fadingOut, 1);
      fadingOut = null;
    }
  };

  const dropPrimed = () => {
    if (primed && idle() !== fadingOut) release(idle());
    primed = null;
  };

  const warmUp = async (el: HTMLAudioElement) => {
    setFade(el, 0);
    el.volume = 0;
    try {
      await el.play();
    } catch {
      // Not ready to play yet; the switch waits for data anyway.
    }
    el.pause();
    el.currentTime = 0;
    options.restoreVolume();
  };

  return {
    current,
    idle,
    fadingOut: () => fadingOut,
    primed: () => primed,
    holds: (index, songId) => primed !== null && primed.index === index && primed.song.id === songId,
    readyFor: (index, songId) => {
      if (!primed || !primed.primed || primed.index !== index || primed.song.id !== songId) return null;
      return idle().readyState >= HAVE_CURRENT_DATA ? primed : null;
    },
    prime: async (index, song, src, trim) => {
      const el = idle();
      const record: Primed = { index, song, primed: false };
      try {
        el.src = src;
        el.load();
        setTrim(el, trim);
        primed = record;
        await warmUp(el);
        if (primed === record) record.primed = true;
      } catch {
        if (primed === record) primed = null;
      }
    },
    switchToPrimed: (fade) => {
      const next = primed;
      primed = null;
      if (!next) return null;
      const old = current();
      cur = 1 - cur;
      const el = current();
      fadingOut = old;
      const fading = fade > 0.05;
      if (fading) {
        setFade(el, 0);
        fadeCurve(el, "in", fade);
        fadeCurve(old, "out", fade);
      } else {
        setFade(el, 1);
      }
      el.currentTime = 0;
      resumeContext();
      el.play().catch(() => {});
      releaseTimer = clock.setTimeout(
        () => {
          releaseTimer = null;
          if (fadingOut !== old) return;
          release(old);
          setFade(old, 1);
          fadingOut = null;
        },
        (fading ? fade : 0.15) * 1000 + 250,
      );
      return next;
    },
    cancelFadeOut,
    dropPrimed,
    idleFailed: (el) => {
      if (hasSource(el) && el !== fadingOut) primed = null;
    },
  };
}
