// What a key does in an open menu: the focus moves between the items that can
// be chosen (separators and disabled items are passed over, and the ends wrap
// round), a submenu opens to the right and closes to the left, Enter and Space
// choose, Escape closes the whole menu and Tab leaves it.

/** One row of a menu as the keys see it. */
export interface MenuRow {
  /** False for separators and disabled items. */
  usable: boolean;
  submenu: boolean;
}

export type MenuKeyResult =
  /** The focus goes to the row at `index`. */
  | { kind: "move"; index: number }
  /** The focused row's submenu opens and takes the focus. */
  | { kind: "open" }
  /** This submenu closes; the focus goes back to its row in the menu above. */
  | { kind: "back" }
  /** The focused row is chosen, as by a click. */
  | { kind: "choose" }
  /** The whole menu closes; the focus goes back to what opened it. */
  | { kind: "close" }
  /** As `close`, and the Tab key then goes on from what opened the menu. */
  | { kind: "leave" };

/** The first usable row, or -1. */
export function firstRow(rows: readonly MenuRow[]): number {
  return rows.findIndex((r) => r.usable);
}

function lastRow(rows: readonly MenuRow[]): number {
  for (let i = rows.length - 1; i >= 0; i--) if (rows[i].usable) return i;
  return -1;
}

/** The next usable row after `from` going by `step` (+1 or -1), wrapping round; -1 when there is none. */
function stepRow(rows: readonly MenuRow[], from: number, step: 1 | -1): number {
  const n = rows.length;
  // From no row, down starts before the first and up after the last.
  let i = from < 0 || from >= n ? (step === 1 ? -1 : n) : from;
  for (let k = 0; k < n; k++) {
    i = (i + step + n) % n;
    if (rows[i].usable) return i;
  }
  return -1;
}

/**
 * What `key` does in a menu of `rows` whose focused row is `focused` (-1 when the
 * menu itself has the focus); `nested` for a submenu. Null: the key does nothing
 * in the menu.
 */
export function menuKey(key: string, rows: readonly MenuRow[], focused: number, nested: boolean): MenuKeyResult | null {
  const row = focused >= 0 && focused < rows.length ? rows[focused] : undefined;
  const move = (index: number): MenuKeyResult | null => (index < 0 ? null : { kind: "move", index });
  switch (key) {
    case "ArrowDown":
      return move(stepRow(rows, focused, 1));
    case "ArrowUp":
      return move(stepRow(rows, focused, -1));
    case "Home":
    case "PageUp":
      return move(firstRow(rows));
    case "End":
    case "PageDown":
      return move(lastRow(rows));
    case "ArrowRight":
      return row?.usable && row.submenu ? { kind: "open" } : null;
    case "ArrowLeft":
      return nested ? { kind: "back" } : null;
    case "Enter":
    case " ":
      return row?.usable ? { kind: "choose" } : null;
    case "Escape":
      return { kind: "close" };
    case "Tab":
      return { kind: "leave" };
  }
  return null;
}
