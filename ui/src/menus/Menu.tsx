import { useLayoutEffect, useRef, useState } from "react";
import { ChevronRight } from "lucide-react";
import { cx } from "../shared";
import type { MenuItem } from "../stores/app-store";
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
}

/** A floating menu at a point, with one open submenu per level. */
export function Menu({ items, x, y, flipX, onDone }: MenuProps) {
  const box = useRef<HTMLDivElement>(null);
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

  const openSub = (index: number, el: HTMLElement) => {
    const r = el.getBoundingClientRect();
    setSub({ index, x: r.right + 4, y: r.top - 6, flipX: r.left - 6 });
  };

  const subItem = sub ? items[sub.index] : null;
  return (
    <>
      <div
        ref={box}
        role="menu"
        data-menu=""
        onContextMenu={(e) => e.preventDefault()}
        className="fixed z-[60] max-h-[70vh] max-w-[20rem] min-w-[13rem] overflow-y-auto rounded-xl border border-line bg-raised p-1 text-sm shadow-2xl"
        style={{ left: pos?.left ?? x, top: pos?.top ?? y, visibility: pos ? "visible" : "hidden" }}
      >
        {items.map((item, i) =>
          item.separator ? (
            <div key={i} className="my-1 h-px bg-line" role="separator" />
          ) : (
            <button
              key={i}
              type="button"
              role="menuitem"
              disabled={item.disabled}
              aria-haspopup={item.submenu ? "menu" : undefined}
              onMouseEnter={(e) => (item.submenu ? openSub(i, e.currentTarget) : setSub(null))}
              onClick={(e) => {
                if (item.submenu) {
                  openSub(i, e.currentTarget);
                  return;
                }
                item.onSelect?.();
                onDone();
              }}
              className={cx(
                "flex h-8 w-full items-center gap-2 rounded-lg px-2 text-left",
                "disabled:pointer-events-none disabled:opacity-40",
                sub?.index === i ? "bg-line" : "hover:bg-line",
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
        <Menu key={sub.index} items={subItem.submenu} x={sub.x} y={sub.y} flipX={sub.flipX} onDone={onDone} />
      ) : null}
    </>
  );
}
