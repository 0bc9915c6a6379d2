import { cx, PALETTE } from "../../shared";
import { LABEL_MAX, NOTE_MAX, TAPE_LENGTHS } from "../../playlists/mixtape";
import type { MixtapeMeta } from "../../playlists/mixtape";

const INPUT = "h-10 w-full rounded-lg border border-line bg-raised px-3 text-cream outline-none focus:border-amber";

/** The tape's label, note, length and colour; every change shows at once. */
export function TapeLabelEditor({ meta, onChange }: { meta: MixtapeMeta; onChange: (meta: MixtapeMeta) => void }) {
  return (
    <div className="mx-8 mb-6 grid gap-4 rounded-xl border border-line bg-panel p-5 md:grid-cols-2" data-label-editor="">
      <label className="flex flex-col gap-1.5 text-xs text-muted">
        Label
        <input className={INPUT + " font-hand text-lg"} maxLength={LABEL_MAX} value={meta.label} onChange={(e) => onChange({ ...meta, label: e.target.value })} />
      </label>
      <label className="flex flex-col gap-1.5 text-xs text-muted">
        Note (printed on the cover)
        <input
          className={INPUT + " text-sm"}
          maxLength={NOTE_MAX}
          placeholder="For the drive to Ooty…"
          value={meta.note}
          onChange={(e) => onChange({ ...meta, note: e.target.value })}
        />
      </label>
      <div className="flex flex-col gap-1.5 text-xs text-muted">
        Tape
        <div className="flex gap-2">
          {TAPE_LENGTHS.map((n) => (
            <button
              key={n}
              type="button"
              title={`${n / 2} minutes per side`}
              aria-pressed={meta.tape === n}
              className={cx(
                "h-8 rounded-full border px-3 text-sm",
                meta.tape === n ? "border-amber bg-amber/15 text-amber" : "border-line text-cream hover:bg-raised",
              )}
              onClick={() => onChange({ ...meta, tape: n })}
            >
              C-{n}
            </button>
          ))}
        </div>
      </div>
      <div className="flex flex-col gap-1.5 text-xs text-muted">
        Colour
        <div className="flex gap-2">
          {PALETTE.map((c) => (
            <button
              key={c}
              type="button"
              aria-label={`Label colour ${c}`}
              aria-pressed={meta.color.toLowerCase() === c}
              className={cx("h-7 w-7 rounded-full", meta.color.toLowerCase() === c && "ring-2 ring-cream ring-offset-2 ring-offset-panel")}
              style={{ background: c }}
              onClick={() => onChange({ ...meta, color: c })}
            />
          ))}
        </div>
      </div>
    </div>
  );
}
