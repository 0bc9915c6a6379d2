import { TriangleAlert } from "lucide-react";
import { cx } from "../shared";
import { useAppStore } from "../stores/app-store";

export function ToastHost() {
  const toasts = useAppStore((s) => s.toasts);
  return (
    <div className="pointer-events-none fixed right-4 bottom-[104px] z-[80] flex flex-col items-end gap-2" aria-live="polite" role="status">
      {toasts.map((t) => (
        <div
          key={t.id}
          data-toast={t.kind}
          className={cx(
            "toast-in pointer-events-auto flex max-w-[24rem] items-start gap-2 rounded-xl border px-4 py-2.5 text-sm shadow-xl",
            t.kind === "error" ? "border-tape/40 bg-[#3a1715] text-cream" : "border-line bg-raised text-cream",
          )}
        >
          {t.kind === "error" ? <TriangleAlert size={16} className="mt-0.5 shrink-0 text-tape" /> : null}
          <span className="min-w-0 break-words">{t.text}</span>
        </div>
      ))}
    </div>
  );
}
