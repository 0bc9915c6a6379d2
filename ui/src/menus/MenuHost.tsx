import { useEffect } from "react";
import { useAppStore } from "../stores/app-store";
import { Menu } from "./Menu";

/** Shows the store's open menu; Escape, a press outside and losing the focus close it. */
export function MenuHost() {
  const menu = useAppStore((s) => s.menu);
  const close = useAppStore((s) => s.closeMenu);

  useEffect(() => {
    if (!menu) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    const onPress = (e: MouseEvent) => {
      if (!(e.target instanceof Element) || !e.target.closest("[data-menu]")) close();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("blur", close);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("blur", close);
    };
  }, [menu, close]);

  if (!menu) return null;
  // A menu opened at another point is a new menu.
  return <Menu key={`${menu.x},${menu.y}`} items={menu.items} x={menu.x} y={menu.y} onDone={close} />;
}
