import { cx } from "../shared";

/** Three bars that dance while `playing`. */
export function PlayingIndicator({ playing, className }: { playing: boolean; className?: string }) {
  return (
    <span role="img" aria-label="Now playing" className={cx("eq inline-flex h-3.5 items-end gap-[2px]", playing && "running", className)}>
      <i />
      <i />
      <i />
    </span>
  );
}
