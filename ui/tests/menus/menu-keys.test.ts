import { describe, expect, it } from "vitest";
import { firstRow, menuKey } from "../../src/menus/menu-keys";
import type { MenuRow } from "../../src/menus/menu-keys";

// A menu like the song menu's top: an item, a disabled item, a separator, an
// item with a submenu, an item.
const item: MenuRow = { usable: true, submenu: false };
const off: MenuRow = { usable: false, submenu: false };
const line: MenuRow = { usable: false, submenu: false };
const parent: MenuRow = { usable: true, submenu: true };
const ROWS = [item, off, line, parent, item];

describe("menu keys", () => {
  it.each([
    ["Down moves to the next item, past disabled items and separators", "ArrowDown", 0, false, { kind: "move", index: 3 }],
    ["Down from the last item goes round to the first", "ArrowDown", 4, false, { kind: "move", index: 0 }],
    ["Down from the menu itself goes to the first item", "ArrowDown", -1, false, { kind: "move", index: 0 }],
    ["Up moves to the item before", "ArrowUp", 4, false, { kind: "move", index: 3 }],
    ["Up from the first item goes round to the last", "ArrowUp", 0, false, { kind: "move", index: 4 }],
    ["Up from the menu itself goes to the last item", "ArrowUp", -1, false, { kind: "move", index: 4 }],
    ["Home goes to the first item", "Home", 4, false, { kind: "move", index: 0 }],
    ["End goes to the last item", "End", 0, false, { kind: "move", index: 4 }],
    ["Right on an item with a submenu opens it", "ArrowRight", 3, false, { kind: "open" }],
    ["Right on a plain item does nothing", "ArrowRight", 0, false, null],
    ["Left in a submenu goes back to the menu above", "ArrowLeft", 0, true, { kind: "back" }],
    ["Left in the top menu does nothing", "ArrowLeft", 0, false, null],
    ["Enter chooses the item", "Enter", 0, false, { kind: "choose" }],
    ["Space chooses the item", " ", 3, true, { kind: "choose" }],
    ["Enter with no item focused does nothing", "Enter", -1, false, null],
    ["Escape closes the whole menu, from a submenu too", "Escape", 0, true, { kind: "close" }],
    ["Tab leaves the menu", "Tab", 3, false, { kind: "leave" }],
    ["other keys do nothing", "a", 0, false, null],
  ] as const)("%s", (_name, key, focused, nested, result) => {
    expect(menuKey(key, ROWS, focused, nested)).toEqual(result);
  });

  it("a menu with nothing to choose moves nowhere and chooses nothing", () => {
    const rows = [off, line, off];
    expect(firstRow(rows)).toBe(-1);
    expect(menuKey("ArrowDown", rows, -1, false)).toBeNull();
    expect(menuKey("End", rows, -1, false)).toBeNull();
    expect(menuKey("Enter", rows, 0, false)).toBeNull();
    expect(menuKey("Escape", rows, -1, false)).toEqual({ kind: "close" });
  });

  it("the first row is the first that can be chosen", () => {
    expect(firstRow(ROWS)).toBe(0);
    expect(firstRow([line, off, parent])).toBe(2);
  });
});
