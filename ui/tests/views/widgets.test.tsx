// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cassetteProgress } from "../../src/views/cassette-progress";
import { gridLayout } from "../../src/views/grid-layout";
import { StarRating, starChoice, starsName } from "../../src/views/StarRating";
import { artistCounts } from "../../src/pages/ArtistsPage";
import { sortDescending } from "../../src/pages/SongsPage";
import type { ArtistSummary, Song } from "../../src/api/records";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => []) }));

afterEach(cleanup);

describe("StarRating", () => {
  it.each([
    [3, 3, 0],
    [2, 3, 3],
    [0, 1, 1],
    [5, 1, 1],
  ])("rated %d, star %d clicked -> %d", (current, n, result) => {
    expect(starChoice(current, n)).toBe(result);
  });

  it("names the rating and each star, and clicking the current rating clears it", () => {
    const onChange = vi.fn();
    const row = vi.fn();
    render(
      <div onClick={row}>
        <StarRating value={3} onChange={onChange} />
      </div>,
    );
    expect(screen.getByRole("group", { name: "3 stars" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "3 stars" }));
    fireEvent.click(screen.getByRole("button", { name: "1 star" }));
    expect(onChange.mock.calls).toEqual([[0], [1]]);
    expect(row).not.toHaveBeenCalled();
  });

  it("is read-only without onChange", () => {
    render(<StarRating value={0} />);
    expect(screen.getByRole("img", { name: "Not rated" })).toBeTruthy();
    expect(screen.getAllByRole("button").every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    expect(starsName(1)).toBe("1 star");
  });
});

const song = (id: number, duration: number) => ({ id, duration }) as Song;

describe("cassette progress", () => {
  it("an album of one song plays on side A and advances with the position", () => {
    const t = cassetteProgress([song(1, 200)], 1, 50, true);
    expect([t.side, t.progress, t.spinning, t.playingIndex, t.sideB.length]).toEqual(["A", 0.25, true, 0, 0]);
  });

  it("a song on side B counts the side's earlier songs", () => {
    const songs = [song(1, 100), song(2, 100), song(3, 100), song(4, 100)];
    const t = cassetteProgress(songs, 4, 50, false);
    expect([t.side, t.progress, t.spinning]).toEqual(["B", 0.75, false]);
  });

  it("a song not in the list leaves side A still at 0", () => {
    const t = cassetteProgress([song(1, 100), song(2, 100)], 9, 50, true);
    expect([t.side, t.progress, t.spinning, t.playingIndex]).toEqual(["A", 0, false, -1]);
  });
});

describe("pages", () => {
  it.each([
    [{ songCount: 3, albumCount: 1 }, "3 songs"],
    [{ songCount: 1, albumCount: 1 }, "1 song"],
    [{ songCount: 5, albumCount: 2 }, "5 songs · 2 albums"],
  ])("artist counts %j", (counts, text) => {
    expect(artistCounts(counts as ArtistSummary)).toBe(text);
  });

  it.each([
    ["date_added", true],
    ["play_count", true],
    ["title", false],
    ["duration", false],
  ])("sort %s descending: %s", (sort, desc) => {
    expect(sortDescending(sort)).toBe(desc);
  });

  it.each([
    [1280 - 240 - 64, "covers", 5],
    [168, "covers", 1],
    [100, "covers", 1],
    [976, "cassettes", 4],
  ] as const)("grid of width %d in %s has %d columns, each at least the minimum", (width, mode, columns) => {
    const g = gridLayout(width, mode);
    expect(g.columns).toBe(columns);
    expect(g.cardWidth).toBeGreaterThanOrEqual(mode === "covers" ? 168 : 220);
  });
});
