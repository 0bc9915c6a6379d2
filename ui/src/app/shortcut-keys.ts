// Which action a key press asks for. "cmd" is Ctrl (or the Meta key).

export type ShortcutAction =
  | { kind: "toggle" }
  | { kind: "next" }
  | { kind: "prev" }
  | { kind: "seekBy"; seconds: number }
  | { kind: "volumeBy"; step: number }
  | { kind: "focusSearch" }
  | { kind: "favourite" }
  | { kind: "back" }
  | { kind: "shuffle" }
  | { kind: "repeat" }
  | { kind: "mute" }
  | { kind: "equalizer" };

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export function shortcutFor(e: KeyPress): ShortcutAction | null {
  const cmd = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (key === " ") return { kind: "toggle" };
  if (cmd) {
    switch (key) {
      case "ArrowRight":
        return { kind: "next" };
      case "ArrowLeft":
        return { kind: "prev" };
      case "ArrowUp":
        return { kind: "volumeBy", step: 0.1 };
      case "ArrowDown":
        return { kind: "volumeBy", step: -0.1 };
      case "f":
        return { kind: "focusSearch" };
      case "l":
        return { kind: "favourite" };
      case "[":
        return { kind: "back" };
    }
    return null;
  }
  switch (key) {
    case "ArrowRight":
      return { kind: "seekBy", seconds: e.shiftKey ? 30 : 5 };
    case "ArrowLeft":
      return { kind: "seekBy", seconds: e.shiftKey ? -30 : -5 };
    case "/":
      return { kind: "focusSearch" };
    case "s":
      return { kind: "shuffle" };
    case "r":
      return { kind: "repeat" };
    case "m":
      return { kind: "mute" };
    case "e":
      return { kind: "equalizer" };
  }
  return null;
}

/** Keys typed into a field belong to the field. */
export function isTextTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("input, textarea, select") !== null;
}
