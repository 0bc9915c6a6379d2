// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));
// No event connection in these tests: the player's radio listens from the start.
vi.mock("../../src/bridge/events", () => ({ listen: vi.fn(async () => () => {}), listenOnce: vi.fn(), emit: vi.fn(async () => {}), emitTo: vi.fn(async () => {}) }));
// Rendering whole pages is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

import { installShortcuts } from "../../src/app/shortcuts";
import { useSoundStore } from "../../src/audio/sound-store";
import { DialogHost } from "../../src/dialogs/DialogHost";
import { BarButtons } from "../../src/app/bar/BarButtons";
import { useAppStore } from "../../src/stores/app-store";
import type { DialogRecord } from "../../src/stores/app-store";

const initialApp = useAppStore.getState();
let stop = () => {};
beforeEach(() => {
  useAppStore.setState(initialApp, true);
  useSoundStore.setState({ enabled: false });
  stop = installShortcuts();
});
afterEach(() => {
  stop();
  cleanup();
});

/** Presses a key on the window; true when a shortcut took it. */
const press = (key: string) => {
  const e = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  act(() => void window.dispatchEvent(e));
  return e.defaultPrevented;
};

// A dialog kind that no window part draws.
const undrawn = { kind: "nothing-drawn" } as unknown as DialogRecord;
const prompt: DialogRecord = { kind: "prompt", title: "Name", initial: "", confirm: "Save", onSubmit: () => {} };

describe("shortcuts and dialogs", () => {
  it("E toggles the equalizer and the bar's Sound button shows it", () => {
    const { getByRole } = render(<BarButtons />);
    getByRole("button", { name: "Sound" });
    expect(press("e")).toBe(true);
    expect(useSoundStore.getState().enabled).toBe(true);
    getByRole("button", { name: "Sound (effects on)" });
    expect(press("E")).toBe(true);
    expect(useSoundStore.getState().enabled).toBe(false);
    getByRole("button", { name: "Sound" });
  });

  it("a dialog kind with nothing drawn leaves the shortcuts working, and Escape clears it", () => {
    render(<DialogHost />);
    act(() => useAppStore.getState().openDialog(undrawn));
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    press("e");
    expect(useSoundStore.getState().enabled).toBe(true);
    press("Escape");
    expect(useAppStore.getState().dialog).toBeNull();
  });

  it("a shown dialog holds the shortcuts until Escape closes it", () => {
    render(<DialogHost />);
    act(() => useAppStore.getState().openDialog(prompt));
    expect(document.querySelector('[role="dialog"]')).not.toBeNull();
    expect(press("e")).toBe(false);
    expect(useSoundStore.getState().enabled).toBe(false);
    press("Escape");
    expect(useAppStore.getState().dialog).toBeNull();
    press("e");
    expect(useSoundStore.getState().enabled).toBe(true);
  });
});
