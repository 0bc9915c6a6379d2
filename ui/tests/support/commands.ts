// Fake command answers for hook tests. The test mocks the bridge's invoke with
// `vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn() }))` first.
import { act } from "@testing-library/react";
import { vi } from "vitest";
import { invoke } from "../../src/bridge/invoke";
import { useAppStore } from "../../src/stores/app-store";

export type Handler = (args: Record<string, unknown>) => unknown;

/** Answers each command with its handler's value (null without one); handlers may be changed later. */
export function answerCommands(handlers: Record<string, Handler>): void {
  vi.mocked(invoke).mockImplementation(async (name: string, args: Record<string, unknown> = {}) => handlers[name]?.(args) ?? null);
}

export interface HeldCall {
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

/** Holds every call of `command` until the test settles it; other commands answer null. */
export function holdCommand(command: string): HeldCall[] {
  const held: HeldCall[] = [];
  vi.mocked(invoke).mockImplementation((name: string, args: Record<string, unknown> = {}) =>
    name === command ? new Promise((resolve, reject) => held.push({ args, resolve, reject })) : Promise.resolve(null),
  );
  return held;
}

/** The arguments of every call of `command` so far. */
export const callsOf = (command: string) =>
  vi.mocked(invoke).mock.calls.filter(([name]) => name === command).map(([, args]) => args);

/** The toasts shown, as "kind: text". */
export const toastLines = () => useAppStore.getState().toasts.map((t) => `${t.kind}: ${t.text}`);

/** Lets pending answers arrive. */
export const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
