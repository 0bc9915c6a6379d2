// The label of the window this page runs in: the mini player loads the entry
// page with the hash "#mini", the main window without it.
export type WindowLabel = "main" | "mini";

export function currentWindowLabel(): WindowLabel {
  return typeof location !== "undefined" && location.hash === "#mini" ? "mini" : "main";
}
