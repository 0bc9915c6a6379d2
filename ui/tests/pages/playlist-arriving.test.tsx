// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }));

import { invoke } from "../../src/bridge/invoke";
import type { AnswerReader } from "../../src/bridge/invoke";
import { PlaylistView } from "../../src/pages/playlist/PlaylistView";
import { useAppStore } from "../../src/stores/app-store";
import type { Song } from "../../src/api/records";

const initial = useAppStore.getState();
const song = (id: number) => ({ id, title: `Song ${id}`, artist: "A", album: "B", albumId: 1, duration: 120, artworkPath: null }) as unknown as Song;
const playlist = { id: 4, name: "Long list", kind: "normal", rules: null, meta: null, songCount: 100 };
const songs = Array.from({ length: 100 }, (_, i) => song(i + 1));
const whole = JSON.stringify({ playlist, songs, entryIds: songs.map((s) => s.id + 10), sides: songs.map(() => "A") });
const shown = () => screen.queryAllByText(/^Song \d+$/).length;

let finish: () => Promise<void>;
beforeEach(() => {
  useAppStore.setState({ ...initial, route: { name: "playlist", id: 4 } }, true);
  vi.mocked(invoke).mockReset();
  // The answer up to its 70th song arrives; the rest waits for `finish`.
  vi.mocked(invoke).mockImplementation(async (name, _args, reader?: AnswerReader<unknown>) => {
    if (name !== "playlist" || !reader) return [];
    const cut = whole.indexOf('{"id":70,"title"');
    const start = reader.take(whole.slice(0, cut));
    let arrived: () => void = () => {};
    const rest = new Promise<void>((resolve) => (arrived = resolve));
    finish = async () => {
      await start;
      await reader.take(whole.slice(cut));
      arrived();
    };
    await start;
    await rest;
    return reader.finish();
  });
});
afterEach(cleanup);

const play = () => screen.getByRole("button", { name: "Play" }) as HTMLButtonElement;

describe("a long playlist arriving", () => {
  it("draws its first songs at once and is whole, with its actions, once all has arrived", async () => {
    await act(async () => void render(<PlaylistView id={4} />));
    await waitFor(() => expect(shown()).toBe(60));
    expect(screen.getByText("Long list")).toBeTruthy();
    // The first songs with their text, the rest as loading rows, the length from the playlist.
    expect(screen.getByText("100 songs")).toBeTruthy();
    expect(shown()).toBe(60);
    expect(document.querySelectorAll("[data-row-index]").length).toBe(100);
    expect(play().disabled).toBe(true);
    await act(() => finish());
    expect(shown()).toBe(100);
    expect(screen.getByText(/^100 songs · /)).toBeTruthy();
    expect(play().disabled).toBe(false);
  });
});
