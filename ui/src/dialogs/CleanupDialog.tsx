import { useEffect, useMemo, useRef, useState } from "react";
import { Sparkles } from "lucide-react";
import { api, Button, countNoun } from "../shared";
import type { TagChange } from "../api";
import { reportTagWrite } from "../actions/tag-actions";
import { toastError } from "../stores/app-store";
import { visibleRange } from "../views/visible-range";
import { DialogButtons, DialogFrame } from "./DialogFrame";
import { CLEANUP_FIELD_LABELS, cleanupRows, pathTail } from "./cleanup-rows";

export interface CleanupDialogProps {
  /** null: the whole library. */
  songIds: number[] | null;
  title: string;
  onClose: () => void;
}

/** Every row of the preview has this height, so only the rows in view are drawn. */
export const CLEANUP_ROW_HEIGHT = 32;

/** Previews the clean-up of tags; the ticked changes are written on Apply. */
export function CleanupDialog({ songIds, title, onClose }: CleanupDialogProps) {
  const [changes, setChanges] = useState<TagChange[] | null>(null);
  const [unticked, setUnticked] = useState<ReadonlySet<number>>(new Set());
  const [applying, setApplying] = useState(false);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    api.cleanupPreview(songIds).then(
      (found) => shown.current && setChanges(found),
      (e) => shown.current && toastError(e),
    );
    return () => {
      shown.current = false;
    };
    // The preview is asked once, when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const { rows, songs } = useMemo(() => cleanupRows(changes ?? []), [changes]);
  const ticked = (changes?.length ?? 0) - unticked.size;

  const toggle = (index: number) =>
    setUnticked((u) => {
      const next = new Set(u);
      if (!next.delete(index)) next.add(index);
      return next;
    });

  const apply = async () => {
    if (!changes) return;
    setApplying(true);
    try {
      const report = await api.cleanupApply(changes.filter((_, i) => !unticked.has(i)));
      reportTagWrite(report, "Cleaned up");
      onClose();
    } catch (e) {
      toastError(e);
      if (shown.current) setApplying(false);
    }
  };

  const close = (
    <Button variant="ghost" onClick={onClose}>
      Close
    </Button>
  );

  return (
    <DialogFrame title={`Clean Up Tags: ${title}`} wide onClose={onClose}>
      {changes === null ? (
        <>
          <p className="text-sm text-muted">Looking for site names, web addresses and bitrate labels…</p>
          <DialogButtons>{close}</DialogButtons>
        </>
      ) : changes.length === 0 ? (
        <>
          <p className="flex items-center gap-2 text-sm text-muted">
            <Sparkles size={16} className="text-amber" /> Nothing to clean up. The tags look tidy.
          </p>
          <DialogButtons>{close}</DialogButtons>
        </>
      ) : (
        <>
          <p className="text-sm text-muted">
            {countNoun(changes.length, "change")} in {countNoun(songs, "song")}. Untick anything you want to keep as it is.
          </p>
          <ChangeRows rows={rows} changes={changes} unticked={unticked} onToggle={toggle} />
          <p className="mt-3 text-xs text-dim">Changes are written into the music files and backed up first (Settings › Undo Last Tag Edit).</p>
          <DialogButtons>
            <Button variant="ghost" onClick={onClose}>
              Cancel
            </Button>
            <Button variant="primary" disabled={applying || ticked === 0} onClick={() => void apply()}>
              {applying ? "Cleaning…" : `Apply ${countNoun(ticked, "change")}`}
            </Button>
          </DialogButtons>
        </>
      )}
    </DialogFrame>
  );
}

interface ChangeRowsProps {
  rows: Int32Array;
  changes: TagChange[];
  unticked: ReadonlySet<number>;
  onToggle: (index: number) => void;
}

/** The preview list, scrolling within half the window's height; only the rows in view are drawn. */
function ChangeRows({ rows, changes, unticked, onToggle }: ChangeRowsProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [range, setRange] = useState<[number, number]>(() => [0, Math.min(rows.length, 40)]);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => {
      const next = visibleRange({ top: 0, scrollTop: el.scrollTop, viewHeight: el.clientHeight, count: rows.length, rowHeight: CLEANUP_ROW_HEIGHT });
      setRange((r) => (r[0] === next[0] && r[1] === next[1] ? r : next));
    };
    measure();
    el.addEventListener("scroll", measure, { passive: true });
    return () => el.removeEventListener("scroll", measure);
  }, [rows.length]);

  const drawn = [];
  for (let i = range[0]; i < range[1]; i++) {
    const row = rows[i];
    const style = { top: i * CLEANUP_ROW_HEIGHT, height: CLEANUP_ROW_HEIGHT };
    if (row < 0) {
      const label = pathTail(changes[-row - 1].path);
      drawn.push(
        <div key={i} style={style} className="absolute inset-x-0 flex items-end truncate px-1 pb-1 text-xs font-semibold text-cream" title={label}>
          {label}
        </div>,
      );
      continue;
    }
    const c = changes[row];
    drawn.push(
      <label key={i} style={style} className="absolute inset-x-0 flex items-center gap-2 px-1 text-xs" data-cleanup-row>
        <input type="checkbox" checked={!unticked.has(row)} onChange={() => onToggle(row)} className="accent-amber" />
        <span className="w-24 shrink-0 text-dim">{CLEANUP_FIELD_LABELS[c.field] ?? c.field}</span>
        <span className="min-w-0 flex-1 truncate text-muted line-through" title={c.old}>
          {c.old}
        </span>
        <span className="min-w-0 flex-1 truncate text-cream" title={c.new}>
          {c.new}
        </span>
      </label>,
    );
  }

  return (
    <div ref={scroller} className="mt-3 max-h-[50vh] overflow-y-auto rounded-lg border border-line bg-ink/40">
      <div className="relative" style={{ height: rows.length * CLEANUP_ROW_HEIGHT }}>
        {drawn}
      </div>
    </div>
  );
}
