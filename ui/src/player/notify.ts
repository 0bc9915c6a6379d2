// The player's toasts, shown through the shell's toast list.
import { useAppStore } from "../stores/app-store";

export function errorToast(text: string): void {
  useAppStore.getState().toast(text, "error");
}

export function infoToast(text: string): void {
  useAppStore.getState().toast(text, "info");
}
