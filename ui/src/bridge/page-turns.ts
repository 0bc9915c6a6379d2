// Giving the page a turn in the middle of long work, so that a frame is drawn
// before the work goes on.

/** How long to wait for a frame where none comes (a hidden page draws none). */
const NO_FRAME_MS = 100;

/**
 * Resolves after the next frame has been drawn, or after a short while when no
 * frame comes; at once where nothing draws frames.
 */
export function afterNextFrame(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return Promise.resolve();
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, NO_FRAME_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}
