import type { ComponentType } from "react";

// The component that renders a whole window, loaded on demand: the mini
// player for the mini window ("#mini"), else the main interface.
export function loadWindowInterface(hash: string): Promise<ComponentType> {
  if (hash === "#mini") return import("../mini/MiniPlayer").then((m) => m.MiniPlayer);
  return import("../app/App").then((m) => m.default);
}
