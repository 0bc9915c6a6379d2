import type { ReactNode } from "react";

export interface EmptyStateProps {
  icon?: ReactNode;
  title: ReactNode;
  children?: ReactNode;
}

export function EmptyState({ icon, title, children }: EmptyStateProps) {
  return (
    <div className="flex flex-col items-center px-8 py-24 text-center text-muted">
      {icon ? <div className="mb-4 text-dim">{icon}</div> : null}
      <div className="font-display text-lg font-semibold text-cream">{title}</div>
      {children ? <div className="mt-2 max-w-sm text-sm">{children}</div> : null}
    </div>
  );
}
