// Checks of what a user sees: whether an element lies inside the window (or a
// box) and whether anything else covers it.

/**
 * How an element stands on screen: its box, whether the box lies inside the
 * window (and inside `within`, a selector of an ancestor, when given), and
 * which of its centre and corner points hit something else.
 */
export function placement(locator, within) {
  return locator.evaluate(
    (el, within) => {
      const r = el.getBoundingClientRect();
      const frame = within ? el.closest(within).getBoundingClientRect() : null;
      const inside = (outer) =>
        r.left >= outer.left - 0.5 && r.top >= outer.top - 0.5 && r.right <= outer.right + 0.5 && r.bottom <= outer.bottom + 0.5;
      // Clear of rounded corners (a pill 36 px high, a panel with 16 px corners).
      const inset = 6;
      const points = [
        [(r.left + r.right) / 2, (r.top + r.bottom) / 2],
        [r.left + inset, r.top + inset],
        [r.right - inset, r.top + inset],
        [r.left + inset, r.bottom - inset],
        [r.right - inset, r.bottom - inset],
      ];
      const describe = (hit) =>
        hit ? `${hit.tagName.toLowerCase()}${hit.dataset.toast !== undefined ? "[data-toast]" : ""} "${(hit.textContent ?? "").slice(0, 40)}"` : "nothing";
      // A disabled button takes no pointer: the point then finds what holds it.
      const passedThrough = getComputedStyle(el).pointerEvents === "none";
      const covered = points
        .map(([x, y]) => [x, y, document.elementFromPoint(x, y)])
        .filter(([, , hit]) => hit !== el && !el.contains(hit) && !(passedThrough && hit?.contains(el)))
        .map(([x, y, hit]) => `(${Math.round(x)}, ${Math.round(y)}) hits ${describe(hit)}`);
      return {
        box: { left: Math.round(r.left), top: Math.round(r.top), right: Math.round(r.right), bottom: Math.round(r.bottom) },
        inWindow: inside({ left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight }),
        inFrame: frame ? inside(frame) : true,
        covered,
      };
    },
    within ?? null,
  );
}

/** Fails unless the element lies inside the window (and `within`) and nothing covers it. */
export async function assertInSight(assert, locator, name, within) {
  const p = await placement(locator, within);
  assert.ok(p.inWindow && p.inFrame, `${name} lies outside the ${p.inWindow ? within : "window"}: ${JSON.stringify(p.box)}`);
  assert.deepEqual(p.covered, [], `${name} is covered`);
}
