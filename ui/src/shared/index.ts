// Everything the two window interfaces share, built as one chunk that both load:
// the shell bridge, the command client and the interface kit.
export * from "../bridge";
export * from "../api";
export * from "../kit";
