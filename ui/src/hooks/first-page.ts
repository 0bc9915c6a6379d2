// Work that waits until the first page has drawn its data: the sidebar's folder
// listing and the playlists at start are asked after it, so they do not compete
// with the page's own first answers.

/** How long the deferred work waits at most when no page reports its data. */
const LATEST_MS = 1500;

let shown = false;
const waiting: (() => void)[] = [];

function release(): void {
  if (shown) return;
  shown = true;
  for (const run of waiting.splice(0)) run();
}

/** The shown page has drawn its first data. */
export function markFirstPageShown(): void {
  if (shown) return;
  // After the frame that draws it.
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => setTimeout(release, 0));
  else setTimeout(release, 0);
}

/** Runs `fn` once the first page has drawn its data (at once afterwards); returns a cancel. */
export function afterFirstPage(fn: () => void): () => void {
  let live = true;
  const run = () => {
    if (live) fn();
  };
  if (shown) {
    run();
  } else {
    waiting.push(run);
    setTimeout(release, LATEST_MS);
  }
  return () => {
    live = false;
  };
}
