// The toast stack: at most four toasts, oldest first.

export type ToastKind = "info" | "error";

export interface Toast {
  id: number;
  text: string;
  kind: ToastKind;
}

export const TOAST_LIMIT = 4;

/** How long a toast stays, by kind. */
export const TOAST_MS: Record<ToastKind, number> = { error: 6000, info: 3500 };

/** Appends a toast; a fifth pushes out the oldest. */
export function pushToast(toasts: readonly Toast[], toast: Toast): Toast[] {
  return [...toasts, toast].slice(-TOAST_LIMIT);
}

export function dropToast(toasts: readonly Toast[], id: number): Toast[] {
  return toasts.filter((t) => t.id !== id);
}

/** A caught failure as text: the native side rejects with its message. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
