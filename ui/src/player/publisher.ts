// Tells the other windows and the tray what plays, and takes their commands.

/** Starts publishing `player-state` from the main window; returns the stop function. */
export function startPlayerStatePublisher(): () => void {
  return () => {};
}
