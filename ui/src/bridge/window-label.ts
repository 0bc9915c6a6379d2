// The label of the window this page runs in: the mini player loads the entry
// page with the hash "#mini", the main window without it. Read once, like the
// boot script's choice of interface: a later hash change does not move the page
// to another window.
export type WindowLabel = "main" | "mini";

let label: WindowLabel | undefined;

export function currentWindowLabel(): WindowLabel {
  label ??= typeof location !== "undefined" && location.hash === "#mini" ? "mini" : "main";
  return label;
}
