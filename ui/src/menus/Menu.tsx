import { useLayoutEffect, useRef, useState } from "react";
import type { KeyboardEvent as ReactKeyboardEvent } from "react";
import { ChevronRight } from "lucide-react";
import { cx, rememberFocus } from "../shared";
import type { MenuItem } from "../stores/app-store";
import { firstRow, menuKey } from "./menu-keys";
import type { MenuRow } from "./menu-keys";
import { placeMenu } from "./placement";

export interface MenuProps {
  items: MenuItem[];
  x: number;
  y: number;
  flipX?: number;
  onDone: () => void;
}

interface Submenu {
  index: number;
  x: number;
  y: number;
  flipX: number;
  /** Opened by a key: the submenu takes the focus. */
  byKey: boolean;
}

interface LevelProps {
  items: MenuItem[];
  x: number;
  y: number;
  flipX?: number;
  /** Closes the whole menu after running `action`, the focus given back first. */
  finish: (action?: () => void) => void;
  /** For a submenu: closes it, the focus back on its row above. */
  onBack?: () => void;
  takeFocus: boolean;
}

const inMenus = (el: Element) => el.closest("[data-menu]") !== null;

const rowsOf = (items: MenuItem[]): MenuRow[] =>
  items.map((item) => (item.separator ? { usable: false, submenu: false } : { usable: !item.disabled, submenu: Boolean(item.submenu) }));

/**
 * A floating menu at a point, with one open submenu per level. It takes the
 * keyboard focus when shown and gives it back to what had it when it closes.
 */
export function Menu({ items, x, y, flipX, onDone }: MenuProps) {
  const box = useRef<HTMLDivElement>(null);
  // Noted while drawing, before the menu's first item takes the focus.
  const [giveBack] = useState(rememberFocus);
  const finish = (action?: () => void) => {
    // The focus goes back before the action, so that a dialog the action
    // opens gives it back to the same place when it closes.
    giveBack(inMenus);
    action?.();
    onDone();
  };

  // Closed from outside (a press elsewhere, the window losing the focus): the
  // focus goes back once the menu has left the page.
  useLayoutEffect(() => {
    const root = box.current;
    return () =>
      queueMicrotask(() => {
        if (!root?.isConnected) giveBack(inMenus);
      });
  }, [giveBack]);

  return (
    <span ref={box} className="contents">
      <MenuLevel items={items} x={x} y={y} flipX={flipX} finish={finish} takeFocus />
    </span>
  );
}

function MenuLevel({ items, x, y, flipX, finish, onBack, takeFocus }: LevelProps) {
  const box = useRef<HTMLDivElement>(null);
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const [pos, setPos] = useState<{ left: number; top: number } | null>(null);
  const [sub, setSub] = useState<Submenu | null>(null);

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    setPos(
      placeMenu({
        x,
        y,
        flipX,
        width: el.offsetWidth,
        height: el.offsetHeight,
        windowWidth: window.innerWidth,
        windowHeight: window.innerHeight,
      }),
    );
  }, [x, y, flipX]);

  // Once placed (a hidden element cannot take the focus): the first item that
  // can be chosen, or the menu itself when there is none.
  const placed = pos !== null;
  useLayoutEffect(() => {
    if (!placed || !takeFocus) return;
    const first = firstRow(rowsOf(items));
    (buttons.current[first] ?? box.current)?.focus({ preventScroll: true });
  }, [placed, takeFocus, items]);

  const openSub = (index: number, el: HTMLElement, byKey: boolean) => {
    const r = el.getBoundingClientRect();
    setSub({ index, x: r.right + 4, y: r.top - 6, flipX: r.left - 6, byKey });
  };

  const closeSub = () => {
    const index = sub?.index;
    setSub(null);
    if (index !== undefined) buttons.current[index]?.focus({ preventScroll: true });
  };

  const choose = (index: number, byKey: boolean) => {
    const item = items[index];
    const el = buttons.current[index];
    if (!item || item.separator || item.disabled || !el) return;
    if (item.submenu) openSub(index, el, byKey);
    else finish(item.onSelect);
  };

  // The keys belong to the menu while it has the focus: none reaches the
  // window's shortcuts.
  const onKeyDown = (e: ReactKeyboardEvent<HTMLDivElement>) => {
    e.stopPropagation();
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const focused = buttons.current.findIndex((b) => b !== null && b === document.activeElement);
    const result = menuKey(e.key, rowsOf(items), focused, onBack !== undefined);
    if (!result) return;
    // Tab goes on from what opened the menu, once the focus is back there.
    if (result.kind !== "leave") e.preventDefault();
    switch (result.kind) {
      case "move":
        setSub(null);
        buttons.current[result.index]?.focus({ preventScroll: true });
        break;
      case "open":
        openSub(focused, buttons.current[focused]!, true);
        break;
      case "back":
        onBack?.();
        break;
      case "choose":
        choose(focused, true);
        break;
      case "close":
      case "leave":
        finish();
        break;
    }
  };

  const subItem = sub ? items[sub.index] : null;
  return (
    <>
      <div
        ref={box}
        role="menu"
        tabIndex={-1}
        data-menu=""
        onContextMenu={(e) => e.preventDefault()}
        onKeyDown={onKeyDown}
        className="fixed z-[60] max-h-[70vh] max-w-[20rem] min-w-[13rem] overflow-y-auto rounded-xl border border-line bg-raised p-1 text-sm shadow-2xl outline-none"
        style={{ left: pos?.left ?? x, top: pos?.top ?? y, visibility: pos ? "visible" : "hidden" }}
      >
        {items.map((item, i) =>
          item.separator ? (
            <div key={i} className="my-1 h-px bg-line" role="separator" />
          ) : (
            <button
              key={i}
              ref={(el) => {
                buttons.current[i] = el;
              }}
              type="button"
              role="menuitem"
              tabIndex={-1}
              disabled={item.disabled}
              aria-haspopup={item.submenu ? "menu" : undefined}
              aria-expanded={item.submenu ? sub?.index === i : undefined}
              onMouseEnter={(e) => {
                // The pointer and the keys share one current item.
                e.currentTarget.focus({ preventScroll: true });
                if (item.submenu) openSub(i, e.currentTarget, false);
                else setSub(null);
              }}
              // A click made by a key (detail 0) opens a submenu with the focus in it.
              onClick={(e) => choose(i, e.detail === 0)}
              className={cx(
                "flex h-8 w-full items-center gap-2 rounded-lg px-2 text-left outline-none",
                "disabled:pointer-events-none disabled:opacity-40",
                sub?.index === i ? "bg-line" : "hover:bg-line focus-visible:bg-line",
                item.danger ? "text-tape" : "text-cream",
              )}
            >
              <span className="flex w-4 shrink-0 items-center justify-center">{item.icon}</span>
              <span className="min-w-0 flex-1 truncate">{item.label}</span>
              {item.submenu ? <ChevronRight size={14} className="text-dim" /> : null}
            </button>
          ),
        )}
      </div>
      {sub && subItem && !subItem.separator && subItem.submenu ? (
        <MenuLevel
          key={sub.index}
          items={subItem.submenu}
          x={sub.x}
          y={sub.y}
          flipX={sub.flipX}
          finish={finish}
          onBack={closeSub}
          takeFocus={sub.byKey}
        />
      ) : null}
    </>
  );
}
