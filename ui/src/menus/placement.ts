// Where a menu goes: at its point, flipped left when asked and there is no
// room, then kept 8 px inside the window.

export interface MenuBox {
  x: number;
  y: number;
  flipX?: number;
  width: number;
  height: number;
  windowWidth: number;
  windowHeight: number;
}

const MARGIN = 8;

export function placeMenu({ x, y, flipX, width, height, windowWidth, windowHeight }: MenuBox): { left: number; top: number } {
  let left = x;
  if (flipX !== undefined && x + width > windowWidth - MARGIN) left = flipX - width - 4;
  left = Math.max(MARGIN, Math.min(left, windowWidth - width - MARGIN));
  const top = Math.max(MARGIN, Math.min(y, windowHeight - height - MARGIN));
  return { left, top };
}
