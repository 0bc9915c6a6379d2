// The sound side as the pages use it.
export { useSoundStore, soundEffectsOn } from "./sound-store";
export type { SoundState, SoundStore, SoundActions } from "./sound-store";
export { insertGraphNow, getAnalyser, graphInserted, refreshOutputDevice, syncSound } from "./sound-sync";
export { eqResponse } from "./eq-response";
export { channelMap, orderText, deviceMapFromLabels } from "./sound-math";
export * from "./presets";
