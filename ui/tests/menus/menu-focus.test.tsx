// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../src/bridge/invoke", () => ({ invoke: vi.fn(async () => null) }));
// The first render of the dialogs and menus is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

import { DialogHost } from "../../src/dialogs/DialogHost";
import { MenuHost } from "../../src/menus/MenuHost";
import { useAppStore } from "../../src/stores/app-store";
import type { MenuItem } from "../../src/stores/app-store";

const initial = useAppStore.getState();
beforeEach(() => useAppStore.setState(initial, true));
afterEach(cleanup);

const item = (name: string) => screen.getByRole("menuitem", { name });
const focused = () => document.activeElement;
/** A key pressed where the focus is. */
const press = (key: string, shiftKey = false) => act(() => void fireEvent.keyDown(document.activeElement ?? document.body, { key, shiftKey }));

function setUp(items: MenuItem[]) {
  render(
    <>
      <button type="button">Opener</button>
      <MenuHost />
      <DialogHost />
    </>,
  );
  const opener = screen.getByRole("button", { name: "Opener" });
  opener.focus();
  act(() => useAppStore.getState().openMenu(10, 20, items));
  return opener;
}

describe("menu keys", () => {
  it("takes the focus, moves with Up and Down past what cannot be chosen, opens and closes a submenu, and Escape gives the focus back", () => {
    const opener = setUp([
      { label: "One" },
      { separator: true },
      { label: "Off", disabled: true },
      { label: "More", submenu: [{ label: "Sub A" }, { label: "Sub B" }] },
      { label: "Last" },
    ]);
    expect(focused()).toBe(item("One"));
    press("ArrowDown");
    expect(focused()).toBe(item("More"));
    press("ArrowRight");
    expect(focused()).toBe(item("Sub A"));
    expect(item("More").getAttribute("aria-expanded")).toBe("true");
    press("ArrowDown");
    expect(focused()).toBe(item("Sub B"));
    press("ArrowLeft");
    expect(screen.queryByRole("menuitem", { name: "Sub A" })).toBeNull();
    expect(focused()).toBe(item("More"));
    press("ArrowUp");
    press("ArrowUp");
    expect(focused()).toBe(item("Last"));
    press("Escape");
    expect(useAppStore.getState().menu).toBeNull();
    expect(screen.queryByRole("menu")).toBeNull();
    expect(focused()).toBe(opener);
  });

  it("Enter chooses, in a submenu too: the focus is back on the opener when the action runs", () => {
    let focusAtAction: Element | null = null;
    const onSelect = vi.fn(() => (focusAtAction = document.activeElement));
    const opener = setUp([{ label: "Rate", submenu: [{ label: "Five", onSelect }] }]);
    press("Enter");
    expect(focused()).toBe(item("Five"));
    press("Enter");
    expect(onSelect).toHaveBeenCalledTimes(1);
    expect(focusAtAction).toBe(opener);
    expect(useAppStore.getState().menu).toBeNull();
    expect(focused()).toBe(opener);
  });

  it("a dialog opened from the menu gives the focus back to the menu's opener when it closes", async () => {
    const opener = setUp([
      {
        label: "New Playlist…",
        onSelect: () => useAppStore.getState().openDialog({ kind: "prompt", title: "New Playlist", initial: "", confirm: "Create", onSubmit: () => {} }),
      },
    ]);
    press("Enter");
    expect(focused()).toBe(screen.getByPlaceholderText("Name"));
    press("Escape");
    expect(useAppStore.getState().dialog).toBeNull();
    await vi.waitFor(() => expect(focused()).toBe(opener), { timeout: 10_000 });
  });

  it("keeps its keys from the window's shortcuts", () => {
    const onWindowKey = vi.fn();
    window.addEventListener("keydown", onWindowKey);
    try {
      setUp([{ label: "One" }, { label: "Two" }]);
      press("ArrowDown");
      press("s");
      press(" ");
      expect(onWindowKey).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener("keydown", onWindowKey);
    }
  });

  it("closed by a press outside, it gives the focus back once gone", async () => {
    const opener = setUp([{ label: "One" }]);
    expect(focused()).toBe(item("One"));
    act(() => void fireEvent.mouseDown(document.body));
    expect(screen.queryByRole("menu")).toBeNull();
    await vi.waitFor(() => expect(focused()).toBe(opener), { timeout: 10_000 });
  });
});
