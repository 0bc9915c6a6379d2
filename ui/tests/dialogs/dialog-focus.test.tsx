// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));
// The first render of the dialogs and menus is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

import { DialogFrame } from "../../src/dialogs/DialogFrame";
import { DialogHost } from "../../src/dialogs/DialogHost";
import { useAppStore } from "../../src/stores/app-store";

const initial = useAppStore.getState();
beforeEach(() => useAppStore.setState(initial, true));
afterEach(cleanup);

const focused = () => document.activeElement;
/** Tab (or Shift+Tab) as the window sees it; true when the dialog moved the focus itself. */
const tab = (shiftKey = false) => {
  const e = new KeyboardEvent("keydown", { key: "Tab", shiftKey, bubbles: true, cancelable: true });
  act(() => void (document.activeElement ?? document.body).dispatchEvent(e));
  return e.defaultPrevented;
};

describe("dialog focus", () => {
  it("Tab and Shift+Tab go round inside the dialog, never to the page behind, and closing gives the focus back", async () => {
    render(
      <>
        <button type="button">Behind</button>
        <DialogHost />
      </>,
    );
    const behind = screen.getByRole("button", { name: "Behind" });
    behind.focus();
    act(() => useAppStore.getState().openDialog({ kind: "prompt", title: "Rename", initial: "Road", confirm: "Rename", onSubmit: () => {} }));
    const close = screen.getByRole("button", { name: "Close" });
    const confirm = screen.getByRole("button", { name: "Rename" });
    expect(focused()).toBe(screen.getByPlaceholderText("Name"));
    // Past the last stop to the first, before the first to the last.
    confirm.focus();
    expect(tab()).toBe(true);
    expect(focused()).toBe(close);
    expect(tab(true)).toBe(true);
    expect(focused()).toBe(confirm);
    // Between stops the browser moves the focus as usual.
    close.focus();
    expect(tab()).toBe(false);
    // A focus that got out comes back in.
    behind.focus();
    expect(tab()).toBe(true);
    expect(focused()).toBe(close);

    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await vi.waitFor(() => expect(focused()).toBe(behind), { timeout: 10_000 });
  });

  it("takes the focus itself when nothing inside does, and passes over disabled and hidden controls", () => {
    render(
      <DialogFrame title="About" onClose={() => {}}>
        <button type="button" disabled>
          Waiting
        </button>
        <button type="button" hidden>
          Hidden
        </button>
        <button type="button">Done</button>
      </DialogFrame>,
    );
    const dialog = screen.getByRole("dialog", { name: "About" });
    expect(focused()).toBe(dialog);
    expect(tab(true)).toBe(true);
    expect(focused()).toBe(screen.getByRole("button", { name: "Done" }));
    expect(tab()).toBe(true);
    expect(focused()).toBe(screen.getByRole("button", { name: "Close" }));
  });
});
