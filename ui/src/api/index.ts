export { api } from "./client";
export type { Api } from "./client";
export * from "./types";
export * from "./records";
