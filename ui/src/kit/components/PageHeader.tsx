import type { ReactNode } from "react";

export interface PageHeaderProps {
  eyebrow?: ReactNode;
  title: ReactNode;
  meta?: ReactNode;
  actions?: ReactNode;
  art?: ReactNode;
}

export function PageHeader({ eyebrow, title, meta, actions, art }: PageHeaderProps) {
  return (
    <header className="flex items-end gap-6 px-8 pt-4 pb-6">
      {art}
      <div className="min-w-0 flex-1">
        {eyebrow ? (
          <div className="mb-1 text-[11px] font-semibold tracking-[0.18em] text-amber uppercase">{eyebrow}</div>
        ) : null}
        <h1 className="truncate font-display text-4xl leading-tight font-bold tracking-tight">{title}</h1>
        {meta ? <div className="mt-1.5 truncate text-sm text-muted">{meta}</div> : null}
        {actions ? <div className="mt-4 flex flex-wrap gap-2">{actions}</div> : null}
      </div>
    </header>
  );
}
