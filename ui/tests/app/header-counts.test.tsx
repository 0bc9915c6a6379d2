// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, it, vi } from "vitest";

const answers: Record<string, unknown> = {};
vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async (name: string) => answers[name] ?? null) }));
// No event connection in these tests: the player's radio listens from the start.
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}), listenOnce: vi.fn(), emit: vi.fn(async () => {}), emitTo: vi.fn(async () => {}) }));
// Rendering whole pages is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

import { ArtistPage } from "../../src/pages/ArtistPage";
import { FavouritesPage } from "../../src/pages/FavouritesPage";
import { RecentPage } from "../../src/pages/RecentPage";
import type { Song } from "../../src/api/records";

afterEach(cleanup);

const song = { id: 1, title: "Only", artist: "One", album: "Solo", albumId: 5, duration: 60, favorite: true, rating: 0 } as Song;
const album = { id: 5, name: "Solo", artist: "One", artistId: 2, year: null, artworkPath: null, songCount: 1, duration: 60 };

describe("page headers count one thing in the singular", () => {
  it.each<[string, () => ReactElement, string, unknown, string]>([
    ["favourites", () => <FavouritesPage />, "favorite_songs", [song], "1 song"],
    ["recently played", () => <RecentPage />, "recent_songs", [song], "1 song"],
    [
      "an artist",
      () => <ArtistPage kind="artists" id={2} />,
      "artist",
      { artist: { id: 2, name: "One", songCount: 1, albumCount: 1, artworkPath: null }, albums: [album], songs: [song] },
      "1 song · 1 album",
    ],
    ["favourites, two", () => <FavouritesPage />, "favorite_songs", [song, { ...song, id: 2 }], "2 songs"],
  ])("%s", async (_name, page, command, answer, meta) => {
    answers[command] = answer;
    render(page());
    await screen.findByText(meta, { exact: true });
  });
});
