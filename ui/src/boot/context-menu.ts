/**
 * The web view's own context menu appears only inside text fields and text
 * areas; everywhere else the page's own menus open from their handlers.
 */
export function blockContextMenuOutsideTextFields(target: Window = window): void {
  target.addEventListener("contextmenu", (e) => {
    const el = e.target as Element | null;
    if (el && typeof el.closest === "function" && el.closest("input, textarea")) return;
    e.preventDefault();
  });
}
