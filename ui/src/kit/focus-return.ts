// Giving the keyboard focus back to the element that had it before a menu or a
// dialog took it.

/** True while the focus rests on no element in particular (the page itself). */
function focusIsLoose(now: Element | null): boolean {
  return now === null || now === document.body || now === document.documentElement;
}

/**
 * Notes the element that has the focus now. The function it returns gives the
 * focus back to that element, when it is still in the page, as long as the
 * focus is still inside the closing layer (`inside`) or has been lost with it:
 * a focus that went somewhere else on purpose stays where it is.
 */
export function rememberFocus(): (inside: (el: Element) => boolean) => void {
  const opener = document.activeElement;
  return (inside) => {
    if (!(opener instanceof HTMLElement) || focusIsLoose(opener) || !opener.isConnected) return;
    const now = document.activeElement;
    if (now === opener || !(focusIsLoose(now) || inside(now!))) return;
    opener.focus({ preventScroll: true });
  };
}
