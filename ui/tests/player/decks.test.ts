import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { systemClock } from "../../src/player/clock";
import { createDecks } from "../../src/player/decks";
import type { Song } from "../../src/player/types";
import { asElements, fakePair } from "./fake-element";

const song = (id: number) => ({ id, title: `Song ${id}` }) as Song;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function setup() {
  const els = fakePair();
  const restoreVolume = vi.fn();
  const decks = createDecks(asElements(els), { clock: systemClock, restoreVolume });
  return { els, decks, restoreVolume };
}

describe("the two decks", () => {
  it("warms the idle element up silently and hands it over only once it has data", async () => {
    const { els, decks, restoreVolume } = setup();
    await decks.prime(4, song(7), "/asset/7", 1);
    expect(els[1].src).toBe("/asset/7");
    expect(els[1].paused).toBe(true);
    expect(restoreVolume).toHaveBeenCalledTimes(1);
    expect(decks.holds(4, 7)).toBe(true);
    expect(decks.readyFor(4, 7)).toBeNull();
    els[1].readyState = 2;
    expect(decks.readyFor(4, 7)?.song.id).toBe(7);
    expect(decks.readyFor(5, 7)).toBeNull();
    expect(decks.readyFor(4, 8)).toBeNull();
  });

  it.each([
    ["a gapless change", 0, 400],
    ["a crossfade of three seconds", 3, 3250],
  ])("%s plays the new element at once and empties the old one after the fade", async (_name, fade, releasedAfter) => {
    const { els, decks } = setup();
    els[0].src = "/asset/1";
    await decks.prime(1, song(2), "/asset/2", 1);
    els[1].readyState = 4;
    expect(decks.switchToPrimed(fade)?.song.id).toBe(2);
    expect(decks.current()).toBe(asElements(els)[1]);
    expect(els[1].paused).toBe(false);
    expect(decks.fadingOut()).toBe(asElements(els)[0]);
    vi.advanceTimersByTime(releasedAfter - 1);
    expect(els[0].getAttribute("src")).toBe("/asset/1");
    vi.advanceTimersByTime(1);
    expect(els[0].getAttribute("src")).toBeNull();
    expect(decks.fadingOut()).toBeNull();
  });

  it("cuts a running fade short and forgets a primed song that failed to load", async () => {
    const { els, decks } = setup();
    await decks.prime(1, song(2), "/asset/2", 1);
    decks.switchToPrimed(5);
    decks.cancelFadeOut();
    expect(els[0].getAttribute("src")).toBeNull();
    expect(decks.fadingOut()).toBeNull();

    await decks.prime(2, song(3), "/asset/3", 1);
    decks.idleFailed(asElements(els)[0]);
    expect(decks.primed()).toBeNull();
    expect(decks.switchToPrimed(0)).toBeNull();
  });
});
