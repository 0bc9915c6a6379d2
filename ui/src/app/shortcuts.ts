// The main window's keyboard shortcuts, off while a dialog is open or a field has the keys.
import { toggleFavourite } from "../actions/song-actions";
import { useAppStore } from "../stores/app-store";
import { player, usePlayerStore } from "./player";
import { isTextTarget, shortcutFor } from "./shortcut-keys";
import type { ShortcutAction } from "./shortcut-keys";

export const FOCUS_SEARCH = "orvan:focus-search";

function run(action: ShortcutAction): boolean {
  const state = usePlayerStore.getState();
  switch (action.kind) {
    case "toggle":
      player.toggle();
      return true;
    case "next":
      player.next();
      return true;
    case "prev":
      player.prev();
      return true;
    case "seekBy":
      player.seek(state.position + action.seconds);
      return true;
    case "volumeBy":
      player.setVolume(state.volume + action.step);
      return true;
    case "focusSearch":
      window.dispatchEvent(new Event(FOCUS_SEARCH));
      return true;
    case "favourite":
      if (state.current) void toggleFavourite(state.current);
      return true;
    case "back":
      useAppStore.getState().back();
      return true;
    case "shuffle":
      player.toggleShuffle();
      return true;
    case "repeat":
      player.cycleRepeat();
      return true;
    case "mute":
      player.toggleMute();
      return true;
    case "equalizer":
      // The equalizer switch belongs to the sound store, which is not part of this page yet.
      return false;
  }
}

export function installShortcuts(): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (useAppStore.getState().dialog) return;
    if (isTextTarget(e.target)) return;
    const action = shortcutFor(e);
    if (action && run(action)) e.preventDefault();
  };
  window.addEventListener("keydown", onKey);
  return () => window.removeEventListener("keydown", onKey);
}
