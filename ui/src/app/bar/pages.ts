// The bar's page buttons: open the page, or go back when it is already shown.
import { useAppStore } from "../../stores/app-store";
import type { RouteName } from "../../stores/route";

export function togglePage(name: RouteName): void {
  const app = useAppStore.getState();
  if (app.route.name === name) app.back();
  else app.go({ name });
}

export function useOnPage(name: RouteName): boolean {
  return useAppStore((s) => s.route.name === name);
}
