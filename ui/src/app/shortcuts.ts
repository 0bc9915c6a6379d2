// The main window's keyboard shortcuts, off while a dialog is shown or a field has the keys.
import { toggleFavourite } from "../actions/song-actions";
import { useSoundStore } from "../audio/sound-store";
import { useAppStore } from "../stores/app-store";
import { player, usePlayerStore } from "../player/player";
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
      useSoundStore.getState().toggle();
      return true;
  }
}

/** Whether a modal dialog is on screen (a dialog kind with nothing to draw is not). */
export function dialogShown(): boolean {
  return document.querySelector('[role="dialog"][aria-modal="true"]') !== null;
}

export function installShortcuts(): () => void {
  const onKey = (e: KeyboardEvent) => {
    const app = useAppStore.getState();
    // Escape closes whatever dialog is set, drawn or not, so the keys never stay dead.
    if (e.key === "Escape" && app.dialog) {
      app.closeDialog();
      return;
    }
    if (dialogShown()) return;
    if (isTextTarget(e.target)) return;
    const action = shortcutFor(e);
    if (action && run(action)) e.preventDefault();
  };
  window.addEventListener("keydown", onKey);
  return () => window.removeEventListener("keydown", onKey);
}
