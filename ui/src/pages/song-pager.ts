// The songs page's rows, fetched 200 at a time as they come into view. Every
// change of sort or library starts a new generation: answers of an older one
// are dropped, and after a sort change the old rows are dropped at once.
import type { Song } from "../api/records";

export const PAGE_SIZE = 200;

export type FetchPage = (offset: number, limit: number) => Promise<Song[]>;

/** The page numbers that hold the rows start to end - 1. */
export function pagesOf(start: number, end: number): number[] {
  const first = Math.floor(start / PAGE_SIZE);
  const last = Math.floor(Math.max(start, end - 1) / PAGE_SIZE);
  const pages = [];
  for (let p = first; p <= last; p++) pages.push(p);
  return pages;
}

export class SongPager {
  private generation = 0;
  private cache = new Map<number, { generation: number; rows: Song[] }>();
  private inFlight = new Map<number, number>();
  private fetchPage: FetchPage;
  private onChange: () => void;

  constructor(fetchPage: FetchPage, onChange: () => void) {
    this.fetchPage = fetchPage;
    this.onChange = onChange;
  }

  /** A new key: the sort changed (old rows dropped) or the library changed (old rows kept). */
  reset(fetchPage: FetchPage, sortChanged: boolean): void {
    this.fetchPage = fetchPage;
    this.generation++;
    if (sortChanged) this.cache.clear();
  }

  /** Asks for every page of the rows start to end - 1 not cached or in flight in this generation. */
  want(start: number, end: number): void {
    if (end <= start) return;
    const generation = this.generation;
    for (const page of pagesOf(start, end)) {
      if (this.cache.get(page)?.generation === generation) continue;
      if (this.inFlight.get(page) === generation) continue;
      this.inFlight.set(page, generation);
      this.fetchPage(page * PAGE_SIZE, PAGE_SIZE)
        .then(
          (rows) => {
            if (generation !== this.generation) return;
            this.cache.set(page, { generation, rows });
            this.onChange();
          },
          () => {
            // A failed page stays a placeholder and is asked again at the next report.
          },
        )
        .finally(() => {
          if (this.inFlight.get(page) === generation) this.inFlight.delete(page);
        });
    }
  }

  row(index: number): Song | undefined {
    return this.cache.get(Math.floor(index / PAGE_SIZE))?.rows[index % PAGE_SIZE];
  }
}
