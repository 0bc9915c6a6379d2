// The page's side of the shell bridge: commands, events, file URLs and dialogs.
export { invoke } from "./invoke";
export type { AnswerReader, InvokeArgs } from "./invoke";
export { afterNextFrame } from "./page-turns";
export { listen, listenOnce, emit, emitTo } from "./events";
export type { BridgeEvent, EventHandler, UnlistenFn } from "./events";
export { convertFileSrc } from "./file-src";
export { open, save } from "./dialog";
export type { OpenDialogOptions, SaveDialogOptions, DialogFilter } from "./dialog";
export { currentWindowLabel } from "./window-label";
export type { WindowLabel } from "./window-label";
