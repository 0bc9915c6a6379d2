// @vitest-environment jsdom
// The engine with fake audio elements and fake timers: the gapless switch,
// priming while the library does not answer, error skipping, play counting
// and restoring the saved queue.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStore } from "zustand/vanilla";
import type { StoreApi } from "zustand/vanilla";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}) }));

import { listen } from "../../src/bridge/events";
import { invoke } from "../../src/bridge/invoke";
import { createEngine } from "../../src/player/engine";
import type { Engine } from "../../src/player/engine";
import { PLAYER_KEY } from "../../src/player/persist";
import { initialPlayerState } from "../../src/player/initial-state";
import type { PlayerStore, Song } from "../../src/player/types";
import { asElements, fakePair } from "./fake-element";
import type { FakeElement } from "./fake-element";

const song = (id: number, duration = 30): Song =>
  ({ id, title: `Song ${id}`, path: `/music/${id}.mp3`, duration, albumId: null, loudness: null, peak: null, albumLoudness: null }) as Song;

let library: Map<number, Song>;
let songsFail: boolean;
const calls = (name: string) => vi.mocked(invoke).mock.calls.filter(([n]) => n === name);

function start(): { engine: Engine; store: StoreApi<PlayerStore>; els: [FakeElement, FakeElement] } {
  const store = createStore<PlayerStore>()(() => initialPlayerState() as PlayerStore);
  const els = fakePair();
  const engine = createEngine(store, { clock: { now: () => Date.now(), setTimeout, clearTimeout, setInterval }, elements: asElements(els) });
  return { engine, store, els };
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  library = new Map([1, 2, 3].map((id) => [id, song(id)]));
  songsFail = false;
  vi.mocked(invoke).mockReset();
  vi.mocked(listen).mockClear();
  vi.mocked(invoke).mockImplementation(async (name: string, args?: Record<string, unknown>) => {
    if (name === "get_songs") {
      if (songsFail) throw "database is locked";
      return (args!.ids as number[]).flatMap((id) => (library.has(id) ? [library.get(id)!] : []));
    }
    return null;
  });
});
afterEach(() => {
  vi.useRealTimers();
});

const src = (id: number) => `/asset/${encodeURIComponent(`/music/${id}.mp3`)}`;

describe("the player engine", () => {
  it("primes the next song ahead and switches to it without a gap", async () => {
    const { engine, store, els } = start();
    engine.playIds([1, 2]);
    await vi.advanceTimersByTimeAsync(0);
    expect(els[0].src).toBe(src(1));
    expect(store.getState().current?.id).toBe(1);
    els[0].loaded(30);

    els[0].at(25);
    await vi.advanceTimersByTimeAsync(50);
    expect(els[1].src).toBe(src(2));
    els[1].readyState = 4;

    els[0].at(29.9);
    await vi.advanceTimersByTimeAsync(50);
    expect(store.getState().current?.id).toBe(2);
    expect(store.getState().index).toBe(1);
    expect(els[1].paused).toBe(false);
    // The old element is emptied once its short tail is over.
    await vi.advanceTimersByTimeAsync(500);
    expect(els[0].getAttribute("src")).toBeNull();
  });

  it("spaces out its tries while the next song cannot be read, then primes it", async () => {
    const { engine, els } = start();
    engine.playIds([1, 2]);
    await vi.advanceTimersByTimeAsync(0);
    els[0].loaded(60);
    songsFail = true;
    els[0].at(50);
    await vi.advanceTimersByTimeAsync(3000);
    const tries = calls("get_songs").filter(([, a]) => (a!.ids as number[])[0] === 2).length;
    // Ticks come every 25 ms: 120 of them in these three seconds.
    expect(tries).toBeGreaterThanOrEqual(2);
    expect(tries).toBeLessThanOrEqual(4);

    songsFail = false;
    await vi.advanceTimersByTimeAsync(5000);
    expect(els[1].src).toBe(src(2));
  });

  it("skips a song that fails to play after a pause, unless another was chosen", async () => {
    const { engine, store, els } = start();
    engine.playIds([1, 2, 3]);
    await vi.advanceTimersByTimeAsync(0);
    els[0].fire("error");
    expect(store.getState().isPlaying).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getState().current?.id).toBe(2);

    els[0].fire("error");
    engine.jump(0);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getState().current?.id).toBe(1);
  });

  it("counts one play per load while the song really plays", async () => {
    const { engine, els } = start();
    engine.playIds([1]);
    await vi.advanceTimersByTimeAsync(0);
    els[0].loaded(30);
    els[0].at(20);
    els[0].at(25);
    expect(calls("played")).toEqual([["played", { songId: 1 }]]);
  });

  it("restores the saved queue paused at its saved position", async () => {
    localStorage.setItem(PLAYER_KEY, JSON.stringify({ queue: [3, 1], index: 1, position: 12, volume: 0.5 }));
    const { engine, store, els } = start();
    expect(store.getState().volume).toBe(0.5);
    engine.restore();
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().current?.id).toBe(1);
    expect(els[0].played).toBe(0);
    els[0].loaded(30);
    expect(els[0].currentTime).toBe(12);
  });

  it("saves the queue shortly after it changes", async () => {
    const { engine } = start();
    engine.playIds([2, 3]);
    await vi.advanceTimersByTimeAsync(600);
    const saved = JSON.parse(localStorage.getItem(PLAYER_KEY)!);
    expect(saved.queue).toEqual([2, 3]);
    expect(saved.index).toBe(0);
  });

  it("after the radio stops, holds the queue's song again, paused", async () => {
    vi.mocked(invoke).mockImplementation(async (name: string, args?: Record<string, unknown>) => {
      if (name === "get_songs") return (args!.ids as number[]).flatMap((id) => (library.has(id) ? [library.get(id)!] : []));
      return name === "radio_stream_url" ? "http://127.0.0.1:9/stream" : null;
    });
    const { engine, store, els } = start();
    engine.playIds([1, 2, 3]);
    await vi.advanceTimersByTimeAsync(0);
    engine.jump(1);
    await vi.advanceTimersByTimeAsync(0);
    engine.playRadio({ id: 1, uuid: null, name: "Fake FM", url: "http://127.0.0.1:9/fm", homepage: null, favicon: null, country: null, codec: null, bitrate: null, tags: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().current).toBeNull();
    const played = els[0].played + els[1].played;
    engine.stopRadio();
    await vi.advanceTimersByTimeAsync(0);
    const s = store.getState();
    expect([s.radio, s.current?.id, s.index, s.isPlaying]).toEqual([null, 2, 1, false]);
    expect(els.map((e) => e.getAttribute("src"))).toContain(src(2));
    expect(els[0].played + els[1].played).toBe(played);
  });

  it("listens for stream titles only once radio plays, before it asks for the stream", async () => {
    const { engine } = start();
    expect(listen).not.toHaveBeenCalled();
    const order: string[] = [];
    vi.mocked(listen).mockImplementation(async () => {
      order.push("listen");
      return () => {};
    });
    vi.mocked(invoke).mockImplementation(async (name: string) => {
      order.push(name);
      return name === "radio_stream_url" ? "http://127.0.0.1:9/stream" : null;
    });
    const station = { id: 1, uuid: null, name: "Fake FM", url: "http://127.0.0.1:9/fm", homepage: null, favicon: null, country: null, codec: null, bitrate: null, tags: null };
    engine.playRadio(station);
    await vi.advanceTimersByTimeAsync(0);
    engine.playRadio(station);
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(["listen", "radio_stream_url", "radio_stream_url"]);
  });

  describe("keeps the page's ratings over older copies of a song", () => {
    const rated = (s: Song | null | undefined) => [s?.rating, s?.favorite];

    it("when the song's fetch, asked for before the rating, answers after it", async () => {
      let answer: (songs: Song[]) => void = () => {};
      vi.mocked(invoke).mockImplementation((name: string) =>
        name === "get_songs" ? new Promise<Song[]>((resolve) => (answer = resolve)) : Promise.resolve(null),
      );
      const { engine, store } = start();
      engine.playIds([1]);
      await vi.waitFor(() => expect(calls("get_songs")).toHaveLength(1));
      engine.patchSong(1, { rating: 5, favorite: true });
      answer([{ ...song(1), rating: 0, favorite: false }]);
      await vi.waitFor(() => expect(store.getState().current?.id).toBe(1));
      expect(rated(store.getState().current)).toEqual([5, true]);
      expect(rated(store.getState().songs.get(1))).toEqual([5, true]);
    });

    it("when a list fetched before the rating is played", async () => {
      const { engine, store } = start();
      const listed = { ...song(1), rating: 0, favorite: false };
      engine.remember([listed]);
      engine.patchSong(1, { rating: 4 });
      engine.playIds([1], 0, { known: [listed] });
      await vi.waitFor(() => expect(store.getState().current?.id).toBe(1));
      expect(rated(store.getState().current)).toEqual([4, false]);
      expect(rated(store.getState().songs.get(1))).toEqual([4, false]);
    });
  });
});
